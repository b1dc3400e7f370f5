// kavquill-build: packs an edition folder into a book, lists or extracts a book's package.

#include "BuildRun.h"
#include "PreviewSession.h"
#include "ReaderRequirements.h"
#include "ShellLocator.h"
#include "StarterEdition.h"
#include "core/package/EditionFiles.h"
#include "core/package/Package.h"
#include "core/platform/Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace kvq;
using namespace kvq::builder;

namespace {

// Function-local statics create each stream on first use and share it with every printer in this
// file.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}
QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// A path as a shell command line takes it back whole, so that a printed command can be pasted.
QString shellQuoted(const QString& text)
{
    // A text made only of these characters is printed as it is; anything else is wrapped in single
    // quotes.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString quoted = text;
    // Inside single quotes a quote cannot be escaped, so each one becomes '\'' (close, escaped
    // quote, reopen): it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

int listBook(const QString& bookPath)
{
    const Package package = Package::open(bookPath);
    out() << "edition " << package.editionId() << "\n";
    out()
        << QStringLiteral("%1  %2  %3  %4\n").arg("type", -8).arg("name", -12).arg("lang", 5).arg("size", 10);
    for (const PackageEntry& e : package.entries()) {
        out() << QStringLiteral("%1  %2  %3  %4\n")
                     .arg(e.type.toText(), -8)
                     .arg(e.name, -12)
                     .arg(e.language, 5)
                     .arg(e.size, 10);
    }
    return 0;
}

int extractBook(const QString& bookPath, const QString& dirPath)
{
    const Package package = Package::open(bookPath);
    for (const PackageEntry& e : package.entries()) {
        // Each entry lands at dirPath/type[/language]/name. A numbered type is named by its number
        // and a named type by its name. Language-neutral entries skip the language level.
        QString folder = dirPath + u'/' + (e.type.isNumber() ? QString::number(e.type.id()) : e.type.name());
        if (e.language != LANG_NEUTRAL)
            folder += u'/' + QString::number(e.language);
        // mkpath leaves existing folders as they are, so entries of one type and language share a
        // folder.
        QDir().mkpath(folder);
        QFile file(folder + u'/' + e.name);
        const QByteArrayView bytes = package.data(e);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size())
            throw Error(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    }
    // The identifier is written beside the type folders, so the extracted folder carries its
    // edition's id.
    QFile id(dirPath + u'/' + edition::EditionIdFile);
    if (id.open(QIODevice::WriteOnly))
        id.write(package.editionId().toLatin1() + '\n');
    out() << "extracted " << package.entries().size() << " entries into " << dirPath << "\n";
    return 0;
}

// Ctrl+C and a plain stop signal end a preview through the event loop, so that the preview's book
// is closed properly and its temporary place removed.
int stopSignals[2] = {-1, -1};

void signalStop(int)
{
    // The handler only calls write(), which is async-signal-safe. The byte wakes the notifier on
    // the socket's other end, and the notifier quits the event loop from ordinary code.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(stopSignals[1], &byte, 1);
}

int previewEdition(QCoreApplication& app, const QString& editionPath, const QString& shellPath,
                   const QString& playerPath, bool strict, Console& console)
{
    // The path has to be an existing directory.
    if (!QFileInfo(editionPath).isDir())
        throw Error(QStringLiteral("%1 is not an edition folder").arg(editionPath));
    // The book is a window: without a screen to show it on it would only start and end. (A platform
    // named in QT_QPA_PLATFORM, such as offscreen, is the author's own choice.)
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        throw Error(
            QStringLiteral("--watch shows the book in a window, and there is no display here (neither "
                           "DISPLAY nor WAYLAND_DISPLAY is set); check with --check, or build with -o "
                           "BOOK and open the book where there is a display"));
    // The handler writes to end 1 and the notifier reads end 0. The pair exists before the
    // handlers are installed, so a signal never writes to a descriptor of -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, stopSignals) != 0)
        throw Error(QStringLiteral("cannot set up the stop signal"));
    QSocketNotifier stopNotifier(stopSignals[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // Installed after the notifier is connected, so a Ctrl+C from this point on reaches the event
    // loop.
    struct sigaction action = {};
    action.sa_handler = signalStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    // The absolute path keeps the session independent of the working directory.
    PreviewSession session({QDir(editionPath).absolutePath(), shellPath, playerPath, strict}, console);
    // When the first build or opening fails, the run ends with status 1 without entering the event
    // loop.
    if (!session.start())
        return 1;
    // Runs until a stop signal quits the loop; stop() runs only after the loop has returned.
    const int result = app.exec();
    session.stop();
    out() << "stopped previewing; the preview is closed\n";
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavquill-build"));
    // The readers the builder shares with the book log what they meet for the book's own log; here
    // the checks say the same of each file and line, so the two would only be printed twice, mixed.
    // (QT_LOGGING_RULES still turns them on for a look inside.)
    QLoggingCategory::setFilterRules(
        QStringLiteral("kvq.*.debug=false\nkvq.*.info=false\nkvq.*.warning=false"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Packs an edition folder into a Kavquill book."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("edition"), QStringLiteral("the edition folder"));
    const QCommandLineOption output({"o", "output"}, "the book to write", "BOOK");
    const QCommandLineOption shell(
        "shell",
        "the shell program (default: kavquill beside this program, or ../src/kavquill in the build tree)",
        "PATH");
    const QCommandLineOption player("player",
                                    "the video greeting's player, for editions with a video greeting "
                                    "(default: kavquill-player beside this program, or "
                                    "../share/kavquill/player from it)",
                                    "DIR");
    const QCommandLineOption strict("strict", "treat warnings as errors");
    const QCommandLineOption add("add", "add an entry by hand, e.g. DATA/STORAGE/1049=file",
                                 "TYPE/NAME/LANG=FILE");
    const QCommandLineOption list("list", "print the package of a book", "BOOK");
    const QCommandLineOption extract("extract", "write the package of a book into a folder", "BOOK");
    const QCommandLineOption check("check", "check the edition folder and build nothing");
    const QCommandLineOption init("init", "write a starter edition into a new folder", "DIR");
    const QCommandLineOption title("title", "the starter edition's title (default: the folder's name)",
                                   "TEXT");
    const QCommandLineOption watch(
        "watch", "preview the edition: build, open, and rebuild and reopen on every saved change");
    parser.addOptions({output, shell, player, strict, add, list, extract, check, init, title, watch});
    // process() handles --help and unknown options itself and exits.
    parser.process(app);

    // The first mode option that is set decides the run, in this order: list, extract, init,
    // watch, check, and otherwise build.
    try {
        if (parser.isSet(list))
            return listBook(parser.value(list));
        if (parser.isSet(extract)) {
            // extract takes exactly one positional argument, the target folder; showHelp(2) prints
            // the usage and exits with status 2.
            if (parser.positionalArguments().size() != 1)
                parser.showHelp(2);
            return extractBook(parser.value(extract), parser.positionalArguments().first());
        }
        Console console{out(), err()};
        if (parser.isSet(init)) {
            const QString folder = parser.value(init);
            // Without --title, the name of the folder's last component is used, resolved through
            // absolutePath so that "." gives a real name.
            const QString bookTitle =
                parser.isSet(title) ? parser.value(title) : QFileInfo(QDir(folder).absolutePath()).fileName();
            const QString id = writeStarterEdition(folder, bookTitle);
            out() << "wrote a starter edition \"" << bookTitle << "\" into " << folder << " (edition " << id
                  << "): settings.ini, advblock.ini, p1.html, p2.html, im000.jpg, edition.id\n"
                  << "preview it while you write: kavquill-build --watch " << shellQuoted(folder) << "\n"
                  << "make the book:              kavquill-build " << shellQuoted(folder) << " -o BOOK\n";
            return 0;
        }
        if (parser.isSet(watch)) {
            if (parser.positionalArguments().size() != 1)
                parser.showHelp(2);
            // findShell raises before anything opens when no shell is found, while findPlayer may
            // hand over an empty path.
            return previewEdition(app, parser.positionalArguments().first(),
                                  findShell(parser.value(shell), QCoreApplication::applicationDirPath()),
                                  findPlayer(parser.value(player), QCoreApplication::applicationDirPath()),
                                  parser.isSet(strict), console);
        }
        if (parser.isSet(check)) {
            if (parser.positionalArguments().size() != 1)
                parser.showHelp(2);
            // Exit status 0 when the check passes and 1 when it does not.
            return checkEdition(parser.positionalArguments().first(), parser.isSet(strict), console) ? 0 : 1;
        }
        // A build needs both the edition folder and -o; without either the usage is shown with
        // status 2.
        if (parser.positionalArguments().size() != 1 || !parser.isSet(output))
            parser.showHelp(2);
        BuildRequest request;
        request.editionPath = parser.positionalArguments().first();
        request.bookPath = parser.value(output);
        request.strict = parser.isSet(strict);
        request.extras = parser.values(add);
        // Found before anything is checked or written: a build that cannot end in a book leaves the
        // edition folder as it was.
        request.shellPath = findShell(parser.value(shell), QCoreApplication::applicationDirPath());
        request.playerPath = findPlayer(parser.value(player), QCoreApplication::applicationDirPath());
        // A build that wrote no book exits with 1; the reasons have already gone through console.
        if (!buildEdition(request, console).written)
            return 1;
        // The reader requirements are printed only after a book has been written.
        out() << readerRequirements();
        return 0;
    } catch (const Error& e) {
        err() << "kavquill-build: " << e.text() << "\n";
        return 1;
    }
}
