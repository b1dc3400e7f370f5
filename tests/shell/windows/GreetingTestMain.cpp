// The greeting's tests share one application: the media and web engine set-up happens once.

#include "shell/app/ShellApplication.h"
#include "shell/platform/WebEngineSetup.h"
#include "shell/web/ResSchemeHandler.h"

#include <QTest>
#include <memory>

using namespace kvq;

QObject* makeQtAudioPlayerTest();
QObject* makeGreetingControlTest();
QObject* makeGreetingWindowTest(ShellApplication& app);

int main(int argc, char** argv)
{
    platform::prepareWebEngine();
    ResSchemeHandler::registerSchemes();
    ShellApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false); // each case closes its book; the tests go on
    platform::setUpFonts();
    int failures = 0;
    for (QObject* (*make)(ShellApplication&) :
         {+[](ShellApplication&) { return makeQtAudioPlayerTest(); },
          +[](ShellApplication&) { return makeGreetingControlTest(); }, &makeGreetingWindowTest}) {
        const std::unique_ptr<QObject> test(make(app));
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures;
}
