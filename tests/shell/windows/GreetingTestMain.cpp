// The greeting's tests share one program: the media and web engine set-up happens once. The first
// argument may name one class to run ("player", "control" or "window"); without it all run.

#include "support/ShellTestApplication.h"

#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

using namespace kvq;

QObject* makeGstAudioPlayerTest();
QObject* makeGreetingControlTest();
QObject* makeGreetingWindowTest(ShellApplication& app);

namespace {
struct Suite {
    const char* name;
    QObject* (*make)(ShellApplication&);
};
const Suite suites[] = {
    {"player", [](ShellApplication&) { return makeGstAudioPlayerTest(); }},
    {"control", [](ShellApplication&) { return makeGreetingControlTest(); }},
    {"window", &makeGreetingWindowTest},
};
} // namespace

int main(int argc, char** argv)
{
    std::vector<const Suite*> chosen;
    for (const Suite& suite : suites) {
        if (argc > 1 && std::strcmp(argv[1], suite.name) == 0)
            chosen.push_back(&suite);
    }
    if (chosen.empty()) {
        for (const Suite& suite : suites)
            chosen.push_back(&suite);
    } else {
        // The rest of the arguments are Qt Test's.
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    test::ShellTestApplication shell(argc, argv); // each case closes its book; the tests go on
    int failures = 0;
    for (const Suite* suite : chosen) {
        const std::unique_ptr<QObject> test(suite->make(shell.app()));
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures;
}
