// Process start to the start page complete with all its pictures, and to the first window on the
// screen: the whole book process against a bare QWebEngineView (start_page_bare, beside this
// program) loading the same rendered page and pictures from files. Both report the two moments on the
// kvq.start category (StartTiming); this program starts them, pair by pair, each on a fresh home, and takes
// the times from the moment it started them.
//   start_page_bench prepare BOOK DIR     write the start page as the book renders it, and its pictures
//   start_page_bench run BOOK DIR [PAIRS] time PAIRS pairs (default 20), interleaved, and print the
//                                         medians of the per-pair ratios

#include "BenchStats.h"
#include "core/package/Package.h"
#include "core/package/Resources.h"
#include "core/viewer/PageRenderer.h"
#include "shell/web/StartTiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace kvq;

namespace {

int prepare(const QString& bookPath, const QString& dirPath)
{
    const Package package = Package::open(bookPath);
    QDir().mkpath(dirPath);
    // Addresses of the pictures become file addresses of the same names in DIR.
    QString page = PageRenderer(QStringLiteral("Анна"), dirPath).render(Resources(package).pageBytes("P1"));
    page.replace(QStringLiteral("res://"), QStringLiteral("file://"));
    QFile out(dirPath + QStringLiteral("/p1.html"));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(page.toUtf8());
    for (const PackageEntry& entry : package.entries()) {
        if (!entry.type.isNumber() || entry.name.startsWith(u'P'))
            continue;
        for (const QString& name : {entry.name.toLower(), entry.name}) {
            QFile picture(dirPath + u'/' + name);
            const QByteArrayView bytes = package.data(entry);
            if (!picture.open(QIODevice::WriteOnly) ||
                picture.write(bytes.data(), bytes.size()) != bytes.size())
                return 1;
        }
    }
    return 0;
}

// One start: milliseconds from the start to the first window and to the page complete, and the
// started process's own peak memory in KB.
struct Start {
    double windowMs = 0;
    double pageMs = 0;
    long peakKb = 0;
};

// A fresh home for each start, with a reader's name, so that no first-run dialog opens.
std::vector<std::string> freshEnvironment(const QString& home)
{
    const auto replaced = [](const std::string& entry) {
        for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=",
                                 "QT_LOGGING_RULES=", "KVQ_DEBUG="}) {
            if (entry.rfind(name, 0) == 0)
                return true;
        }
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (!replaced(*e))
            env.emplace_back(*e);
    }
    const std::string h = home.toStdString();
    env.push_back("HOME=" + h);
    env.push_back("XDG_CONFIG_HOME=" + h + "/.config");
    env.push_back("XDG_DATA_HOME=" + h + "/.local/share");
    env.push_back("XDG_CACHE_HOME=" + h + "/.cache");
    env.push_back("QT_LOGGING_RULES=kvq.start.debug=true");
    QDir().mkpath(home + QStringLiteral("/.config/Kavquill"));
    QFile conf(home + QStringLiteral("/.config/Kavquill/Kavquill.conf"));
    if (conf.open(QIODevice::WriteOnly))
        conf.write("[Name]\nValue=Анна\n");
    return env;
}

std::optional<qint64> markOf(const std::string& text, const std::string& mark)
{
    const std::string key = "kvq.start: " + mark + ' ';
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    const size_t end = text.find('\n', at);
    if (end == std::string::npos)
        return std::nullopt;
    return std::stoll(text.substr(at + key.size(), end - at - key.size()));
}

std::optional<Start> timeStart(const std::vector<std::string>& command)
{
    QTemporaryDir home;
    std::vector<std::string> env = freshEnvironment(home.path());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const qint64 started = StartTiming::monotonicNs();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        return std::nullopt;
    }
    std::string output;
    std::optional<qint64> shown, complete;
    const qint64 limit = started + 60'000'000'000;
    while (!complete && StartTiming::monotonicNs() < limit) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, size_t(n));
        shown = markOf(output, "window shown");
        complete = markOf(output, "page complete");
    }
    // The book closes as a reader closes it; its engine's helpers go with it.
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    for (int waited = 0; wait4(pid, &status, WNOHANG, &usage) == 0; ++waited) {
        if (waited == 1000)
            kill(pid, SIGKILL);
        // Reading on, so that a process writing at its end is not stopped by a full pipe.
        char buffer[4096];
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 10) > 0 && read(fds[0], buffer, sizeof buffer) <= 0)
            usleep(10'000);
    }
    close(fds[0]);
    if (!shown || !complete) {
        std::fprintf(stderr, "%s did not mark its start:\n%s\n", argv[0], output.c_str());
        return std::nullopt;
    }
    return Start{double(*shown - started) / 1e6, double(*complete - started) / 1e6, usage.ru_maxrss};
}

int run(const char* self, const QString& book, const QString& dirPath, int pairs)
{
    const std::vector<std::string> bookCommand{QFileInfo(book).absoluteFilePath().toStdString()};
    const std::vector<std::string> bareCommand{
        (QFileInfo(QString::fromLocal8Bit(self)).absolutePath() + QStringLiteral("/start_page_bare"))
            .toStdString(),
        QDir(dirPath).absolutePath().toStdString()};
    std::vector<double> bookWindow, bareWindow, bookPage, barePage, window, page, memory;
    // One pair of each first, not counted: the system's caches warmed for both.
    for (int i = -1; i < pairs; ++i) {
        // The first of a pair alternates, so that a drift of the machine weighs on both alike.
        const bool bookFirst = i % 2 == 0;
        std::optional<Start> a = timeStart(bookFirst ? bookCommand : bareCommand);
        std::optional<Start> b = timeStart(bookFirst ? bareCommand : bookCommand);
        if (!a || !b)
            return 1;
        const Start& bk = bookFirst ? *a : *b;
        const Start& br = bookFirst ? *b : *a;
        if (i < 0)
            continue;
        bookWindow.push_back(bk.windowMs);
        bareWindow.push_back(br.windowMs);
        bookPage.push_back(bk.pageMs);
        barePage.push_back(br.pageMs);
        window.push_back(bk.windowMs / br.windowMs);
        page.push_back(bk.pageMs / br.pageMs);
        memory.push_back(double(bk.peakKb) / double(br.peakKb));
        std::printf(
            "pair %2d: window %6.0f / %6.0f ms, page complete %6.0f / %6.0f ms, memory %ld / %ld KB\n", i + 1,
            bk.windowMs, br.windowMs, bk.pageMs, br.pageMs, bk.peakKb, br.peakKb);
        std::fflush(stdout);
    }
    std::printf("medians over %d pairs (book / bare view):\n", pairs);
    std::printf("  first window   %6.0f / %6.0f ms, ratio %.2f (per-pair ratios %.2f to %.2f)\n",
                bench::meanMedian(bookWindow), bench::meanMedian(bareWindow), bench::meanMedian(window),
                *std::min_element(window.begin(), window.end()),
                *std::max_element(window.begin(), window.end()));
    std::printf("  page complete  %6.0f / %6.0f ms, ratio %.2f (per-pair ratios %.2f to %.2f)\n",
                bench::meanMedian(bookPage), bench::meanMedian(barePage), bench::meanMedian(page),
                *std::min_element(page.begin(), page.end()), *std::max_element(page.begin(), page.end()));
    std::printf("  peak memory of the main process, ratio %.2f\n", bench::meanMedian(memory));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: start_page_bench prepare BOOK DIR | run BOOK DIR [PAIRS]\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == u"run" && argc > 3)
        return run(argv[0], path, QString::fromLocal8Bit(argv[3]), argc > 4 ? std::atoi(argv[4]) : 20);
    QCoreApplication app(argc, argv);
    if (mode == u"prepare")
        return argc > 3 ? prepare(path, QString::fromLocal8Bit(argv[3])) : 2;
    return 2;
}
