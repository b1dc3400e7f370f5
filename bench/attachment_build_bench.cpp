// A large attachment costs a build no more than copying it: a starter edition with a 150 MB Word.doc
// is built by the real builder program, interleaved round by round with `cp -r` of the same folder
// and with a build of the same edition without the attachment. Prints the median ratios (goal: build
// / copy at most 2.0; the builder's own start, a tenth of a second, is in the whole build and not in
// the attachment's share) and the builder's peak memory (goal: under 100 MB whatever the
// attachment's size), each measured as its own process.
//   attachment_build_bench [MEGABYTES]

#include "BenchStats.h"
#include "StarterEdition.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace bench = kvq::bench;

namespace {

constexpr int Rounds = 5;

struct Run {
    double millis = 0;
    double peakMegabytes = 0;
};

// One program run to its end, its own peak resident memory from the kernel.
Run run(const QStringList& command)
{
    std::vector<QByteArray> args;
    for (const QString& a : command)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return {bench::millis(clock), double(usage.ru_maxrss) / 1024};
}

void setWordFile(const QString& edition, bool on)
{
    QFile file(edition + QStringLiteral("/settings.ini"));
    file.open(QIODevice::ReadOnly);
    QByteArray text = file.readAll();
    file.close();
    text.replace(on ? "WordFile=0" : "WordFile=1", on ? "WordFile=1" : "WordFile=0");
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
}

// Bytes that do not compress, as a real document's pictures and packed parts do not.
bool writeAttachment(const QString& path, qint64 megabytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray piece(1 << 20, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qint64 m = 0; m < megabytes; ++m) {
        for (char& c : piece) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = char(x);
        }
        if (file.write(piece) != piece.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 150;
    const QString builder = QStringLiteral(KVQ_BUILDER_PATH);
    const QString shell = QStringLiteral(KVQ_SHELL_PATH);
    QTemporaryDir dir;
    const QString with = dir.filePath(QStringLiteral("with"));
    const QString without = dir.filePath(QStringLiteral("without"));
    kvq::builder::writeStarterEdition(with, QStringLiteral("Большая книга"));
    kvq::builder::writeStarterEdition(without, QStringLiteral("Большая книга"));
    setWordFile(with, true);
    if (!writeAttachment(with + QStringLiteral("/Word.doc"), megabytes)) {
        std::fprintf(stderr, "cannot write the attachment\n");
        return 1;
    }

    const QString book = dir.filePath(QStringLiteral("book"));
    const QString copy = dir.filePath(QStringLiteral("copy"));
    std::vector<double> overCopy;
    std::vector<double> overWithout;
    std::vector<double> attachmentOverCopy; // what the attachment adds to a build, against copying it
    std::vector<double> builds;
    std::vector<double> copies;
    double peak = 0;
    double peakWithout = 0;
    for (int round = 0; round < Rounds; ++round) {
        const Run copied = run({QStringLiteral("cp"), QStringLiteral("-r"), with, copy});
        QDir(copy).removeRecursively();
        const Run built = run({builder, with, QStringLiteral("-o"), book, QStringLiteral("--shell"), shell});
        QFile::remove(book);
        const Run plain =
            run({builder, without, QStringLiteral("-o"), book, QStringLiteral("--shell"), shell});
        QFile::remove(book);
        builds.push_back(built.millis);
        copies.push_back(copied.millis);
        overCopy.push_back(built.millis / copied.millis);
        overWithout.push_back(built.millis / plain.millis);
        attachmentOverCopy.push_back((built.millis - plain.millis) / copied.millis);
        peak = std::max(peak, built.peakMegabytes);
        peakWithout = std::max(peakWithout, plain.peakMegabytes);
    }
    std::printf("edition: the starter edition with a %lld MB Word.doc\n", static_cast<long long>(megabytes));
    std::printf("build %.0f ms, cp -r %.0f ms: build / cp -r %.2f (goal <= 2.0); build / build without the "
                "attachment %.1f; (build - build without) / cp -r %.2f\n",
                bench::median(builds), bench::median(copies), bench::median(overCopy),
                bench::median(overWithout), bench::median(attachmentOverCopy));
    std::printf("builder's peak memory %.0f MB with the attachment (goal < 100), %.0f MB without\n", peak,
                peakWithout);
    return 0;
}
