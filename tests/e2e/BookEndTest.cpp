// A book always ends, and ends whole. Real books, started as a reader starts them and pressed with
// xdotool: closing the main window ends the process whatever side window is open, and the system's
// requests to end go through the close phase; a restart leaves one run of the book, not the old one's
// engine helpers beside the new; and what a run leaves in the shell's data folder goes at the next
// start.

#include "BookBuilder.h"
#include "EditionFolder.h"
#include "core/package/Cp1251.h"
#include "support/BookFixture.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <optional>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

constexpr int StartTimeoutMs = 120000;
// What "gone within a few seconds" may take on a loaded test machine: the close phase, then the page
// engine's end.
constexpr int EndTimeoutMs = 20000;

const QString ReaderName = QStringLiteral("Анна");

// The sample edition's first page shows a band of this colour across the page; no control of the
// shell's own has it.
const QColor SamplePageColour(0x8c, 0xbd, 0x12);
constexpr int PageColourRun = 300;

// Where the controls stand on the screen: the main window covers it with a 2-pixel frame under a title
// bar 47 high; the left bar's buttons are 49 pixels square, 5 from its left, at their layout's tops.
QPoint leftBarButton(int top)
{
    return {2 + 5 + 24, 2 + 47 + top + 24};
}
// The tops with the sample edition's features (greeting, document, workbook) and with the video
// edition's (greeting only).
constexpr int AuthorTop = 45, GreetingTop = 101, NotesTop = 157, SampleWebTop = 325;
// The name dialog stands where it was designed; the reader's name label is at the top of the left bar.
const QPoint NameEdit(553 + 2 + 16 + 100, 516 + 2 + 88 + 13);
const QPoint NameSave(553 + 2 + 246 + 36, 516 + 2 + 144 + 11);
const QPoint ReaderNameLabel(2 + 8 + 6, 2 + 47 + 18 + 7);

QPoint mainCloseButton()
{
    return {QGuiApplication::primaryScreen()->geometry().right() - 22, 20};
}

// Whether the screen shows a run of the colour at least `length` pixels long.
bool screenShows(const QColor& colour, int length)
{
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    auto near = [&colour](QRgb pixel) {
        return std::abs(qRed(pixel) - colour.red()) <= 3 && std::abs(qGreen(pixel) - colour.green()) <= 3 &&
               std::abs(qBlue(pixel) - colour.blue()) <= 3;
    };
    for (int y = 0; y < screen.height(); y += 4) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        int run = 0;
        for (int x = 0; x < screen.width(); ++x) {
            run = near(row[x]) ? run + 1 : 0;
            if (run >= length)
                return true;
        }
    }
    return false;
}

bool xdotool(const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(20000))
        return false;
    if (output)
        *output = tool.readAllStandardOutput();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

void press(QPoint at)
{
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
}

// The windows on the screen (mapped and viewable) whose title matches the pattern (any title when it
// is empty); of one process when `pid` is given.
QList<quint32> visibleWindows(const QString& titlePattern, qint64 pid = 0)
{
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--onlyvisible")};
    // Without it a window matching either the process or the title would do.
    if (pid && !titlePattern.isEmpty())
        arguments << QStringLiteral("--all");
    if (pid)
        arguments << QStringLiteral("--pid") << QString::number(pid);
    if (!titlePattern.isEmpty())
        arguments << QStringLiteral("--name") << titlePattern;
    QByteArray output;
    xdotool(arguments, &output); // finding nothing is a failure to xdotool
    QList<quint32> windows;
    for (const QByteArray& line : output.split('\n')) {
        bool number = false;
        const quint32 id = line.trimmed().toUInt(&number);
        if (number)
            windows << id;
    }
    return windows;
}

QString windowName(quint32 window)
{
    QByteArray name;
    xdotool({QStringLiteral("getwindowname"), QString::number(window)}, &name);
    return QString::fromUtf8(name).trimmed();
}

// Whether a process shows a window whose title is not `title`.
bool showsWindowOtherThan(qint64 pid, const QString& title)
{
    const QList<quint32> windows = visibleWindows(QString(), pid);
    return std::any_of(windows.cbegin(), windows.cend(), [&](quint32 w) {
        const QString name = windowName(w);
        return !name.isEmpty() && name != title;
    });
}

// The close command a window manager sends when the reader closes a window by its frame.
void askWindowToClose(quint32 window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11);
    xcb_connection_t* connection = x11->connection();
    auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

QByteArray procFile(qint64 pid, const char* name)
{
    return kvq::test::readFile(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1StringView(name)));
}

QList<qint64> allProcesses()
{
    QList<qint64> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number)
            pids << pid;
    }
    return pids;
}

qint64 parentOf(qint64 pid)
{
    // "pid (name) state ppid ...": the name may hold spaces and brackets, so the fields count from its end.
    const QByteArray stat = procFile(pid, "stat");
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

bool descendsFrom(qint64 pid, qint64 ancestor)
{
    for (qint64 p = parentOf(pid); p > 1; p = parentOf(p)) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// The live runs of a book: processes of the book file itself.
QList<qint64> runsOf(const QString& book)
{
    const QString wanted = QFileInfo(book).canonicalFilePath();
    QList<qint64> runs;
    for (const qint64 pid : allProcesses()) {
        if (pid != ::getpid() && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == wanted)
            runs << pid;
    }
    return runs;
}

// The page engine's helper processes of any run of a book, the orphaned ones too: the engine names
// the application (the book file's name) on their command lines.
QList<qint64> engineHelpersOf(const QString& book)
{
    const QByteArray name = "--application-name=" + QFile::encodeName(QFileInfo(book).fileName());
    QList<qint64> helpers;
    for (const qint64 pid : allProcesses()) {
        const QList<QByteArray> arguments = procFile(pid, "cmdline").split('\0');
        if (arguments.first().endsWith("QtWebEngineProcess") && arguments.contains(name))
            helpers << pid;
    }
    return helpers;
}

// Exactly one run of the book is alive, and every engine helper of the book is that run's.
bool onlyOneRun(const QString& book, qint64 run)
{
    if (runsOf(book) != QList<qint64>{run})
        return false;
    for (const qint64 helper : engineHelpersOf(book)) {
        if (!descendsFrom(helper, run))
            return false;
    }
    return true;
}

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kavquill");
}

QStringList workspaces()
{
    return QDir(dataFolder())
        .entryList({QStringLiteral("*temp")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

void forgetReaderName()
{
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/Kavquill/Kavquill.conf"));
}

// The sample edition's title with a reader's name, as its main window shows it.
QString sampleTitle(const QString& name)
{
    return QStringLiteral("Чайная книжка — читатель: ") + name;
}

// The title pattern of a window whose title is exactly `title`, or `title` with the application's name after
// a dash.
QString titlePattern(const QString& title)
{
    return QStringLiteral("^") + QRegularExpression::escape(title) + QStringLiteral("( —|$)");
}

// Waits for the condition with a limit in real time. (The QTRY macros count their nominal steps, and
// a check here runs a program, so their limit is no limit of time.)
#define KVQ_WAIT_FOR(condition, timeout, message)                                                            \
    QVERIFY2(QTest::qWaitFor([&] { return bool(condition); }, timeout), message)

enum class SideWindow { None, Notes, Author, NameDialog, Greeting };
enum class Closing { CloseButton, WindowSystem, Terminate, Interrupt, HangUp };
enum class Restart { WebButton, SavedName };
enum class Leaving { Killed, SettingsMissing, SettingThatIsNotANumber };

} // namespace

Q_DECLARE_METATYPE(SideWindow)
Q_DECLARE_METATYPE(Closing)
Q_DECLARE_METATYPE(Restart)
Q_DECLARE_METATYPE(Leaving)

class BookEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void closingEndsTheBook_data();
    void closingEndsTheBook();
    void restartsLeaveOneRun_data();
    void restartsLeaveOneRun();
    void whatARunLeavesGoesAtTheNextStart_data();
    void whatARunLeavesGoesAtTheNextStart();
    void notesTypedOutliveTheRun_data();
    void notesTypedOutliveTheRun();
    void secondStartLeavesOneRun();
    void pageMessagesInALoopDoNotHoldTheBook();
    void damagedBookSaysWhyAndLeavesNothing();

private:
    QString buildBook(const QString& editionPath, const QString& name);
    // Starts the book and waits for its main window; the run's process.
    void startBook(QProcess& process, const QString& book, const QString& title);
    // Waits until a run other than `old` shows the sample's first page under its main window with the
    // title; that run's process id.
    qint64 waitForNewRun(const QString& book, qint64 old, const QString& title);
    void typeName(const QString& name);

    QTemporaryDir m_dir;
    QString m_sample, m_video, m_noSettings, m_badSetting, m_alertLoop;
    QStringList m_books;
};

void BookEndTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool presses the buttons as a reader does");
    // Names of their own, so that the engine helpers found are this test's.
    const QString tag = QString::number(QCoreApplication::applicationPid());
    m_sample = buildBook(QStringLiteral(KVQ_EDITIONS_DIR "/sample"), QStringLiteral("sample-") + tag);
    m_video = buildBook(QStringLiteral(KVQ_EDITIONS_DIR "/video"), QStringLiteral("video-") + tag);
    const kvq::test::EditionCopy withoutSettings(QStringLiteral("minimal"));
    withoutSettings.remove(QStringLiteral("settings.ini"));
    m_noSettings = buildBook(withoutSettings.path(), QStringLiteral("no-settings-") + tag);
    const kvq::test::EditionCopy badSetting(QStringLiteral("minimal"));
    badSetting.write(QStringLiteral("settings.ini"),
                     QStringLiteral("[Ebook]\r\nStyle=один\r\n[Info]\r\nProektName=Книга\r\n"));
    m_badSetting = buildBook(badSetting.path(), QStringLiteral("bad-setting-") + tag);
    // A start page whose script shows one message after another for ever.
    const kvq::test::EditionCopy alertLoop(QStringLiteral("sample"));
    QString start = kvq::cp1251::decode(kvq::test::readFile(alertLoop.path() + QStringLiteral("/p1.html")));
    start.replace(
        QStringLiteral("</body>"),
        QStringLiteral("<script>setTimeout(() => { for (;;) alert('Ещё раз'); }, 0);</script></body>"));
    alertLoop.write(QStringLiteral("p1.html"), start);
    m_alertLoop = buildBook(alertLoop.path(), QStringLiteral("alert-loop-") + tag);
}

// Built without the builder's checks, which turn away the damaged editions a reader may still get.
QString BookEndTest::buildBook(const QString& editionPath, const QString& name)
{
    const QString book = m_dir.filePath(name);
    const kvq::builder::EditionFolder folder = kvq::builder::EditionFolder::scan(editionPath);
    kvq::builder::BookBuilder builder(folder, kvq::builder::readEditionId(folder));
    builder.setPlayerFolder(kvq::test::BookFixture::defaultPlayerFolder());
    builder.writeBook(QStringLiteral(KVQ_SHELL_PATH), book);
    if (!QFileInfo(book).isExecutable())
        qFatal("the book %s was not built", qPrintable(name));
    m_books << book;
    return book;
}

void BookEndTest::init()
{
    kvq::test::storeReaderName(ReaderName);
    QVERIFY(workspaces().isEmpty());
}

void BookEndTest::cleanup()
{
    for (const QString& book : std::as_const(m_books)) {
        for (const qint64 pid : runsOf(book))
            ::kill(pid_t(pid), SIGKILL);
        KVQ_WAIT_FOR(runsOf(book).isEmpty() && engineHelpersOf(book).isEmpty(), EndTimeoutMs,
                     "a run would not end");
    }
    // What a row left on purpose, or a failed row by accident, is not the next row's.
    QDirIterator folders(dataFolder(), {QStringLiteral("*temp")}, QDir::Dirs | QDir::Hidden);
    while (folders.hasNext()) {
        const QString folder = folders.next();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(folder).removeRecursively();
    }
}

// The main window stands for good once the first page shows: the window the book maps first is made
// anew when the page view starts drawing. (The video edition's first page has no colour of its own
// to wait for; its rows press until the window they open shows.)
void BookEndTest::startBook(QProcess& process, const QString& book, const QString& title)
{
    const bool samplePage = book == m_sample;
    process.start(book, {});
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    const bool ready = QTest::qWaitFor(
        [&] {
            return process.state() != QProcess::Running ||
                   ((!samplePage || screenShows(SamplePageColour, PageColourRun)) &&
                    !visibleWindows(titlePattern(title), process.processId()).isEmpty());
        },
        StartTimeoutMs);
    QVERIFY2(process.state() == QProcess::Running,
             qPrintable(QStringLiteral("the book ended early, exit code %1\n").arg(process.exitCode()) +
                        QString::fromLocal8Bit(process.readAllStandardError())));
    QVERIFY2(ready, qPrintable(QStringLiteral("no first page under a main window titled ") + title));
}

qint64 BookEndTest::waitForNewRun(const QString& book, qint64 old, const QString& title)
{
    qint64 run = 0;
    const bool started = QTest::qWaitFor(
        [&] {
            for (const qint64 pid : runsOf(book)) {
                if (pid != old && screenShows(SamplePageColour, PageColourRun) &&
                    !visibleWindows(titlePattern(title), pid).isEmpty()) {
                    run = pid;
                    return true;
                }
            }
            return false;
        },
        StartTimeoutMs);
    return started ? run : 0;
}

void BookEndTest::typeName(const QString& name)
{
    KVQ_WAIT_FOR(!visibleWindows(titlePattern(QStringLiteral("Имя"))).isEmpty(), StartTimeoutMs,
                 "no name dialog");
    press(NameEdit);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
    QVERIFY(xdotool({QStringLiteral("type"), name}));
    press(NameSave);
}

void BookEndTest::closingEndsTheBook_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("title");
    QTest::addColumn<SideWindow>("sideWindow");
    QTest::addColumn<Closing>("closing");
    const QString sample = sampleTitle(ReaderName);
    const QString video = QStringLiteral("Зелёный подоконник — видео");
    // The greeting does not hold the rest of the book: its main window closes as usual.
    QTest::newRow("audio greeting open, close button")
        << m_sample << sample << SideWindow::Greeting << Closing::CloseButton;
    QTest::newRow("video greeting open, close button")
        << m_video << video << SideWindow::Greeting << Closing::CloseButton;
    QTest::newRow("audio greeting open, window system's close")
        << m_sample << sample << SideWindow::Greeting << Closing::WindowSystem;
    QTest::newRow("video greeting open, SIGTERM")
        << m_video << video << SideWindow::Greeting << Closing::Terminate;
    // The modal windows hold the main window's own controls; the system's requests still end the book.
    QTest::newRow("notes open, SIGTERM") << m_sample << sample << SideWindow::Notes << Closing::Terminate;
    QTest::newRow("author window open, SIGHUP")
        << m_sample << sample << SideWindow::Author << Closing::HangUp;
    QTest::newRow("first start's name dialog open, SIGINT")
        << m_sample << sampleTitle(QStringLiteral("Не задано")) << SideWindow::NameDialog
        << Closing::Interrupt;
    QTest::newRow("nothing open, SIGTERM") << m_sample << sample << SideWindow::None << Closing::Terminate;
    QTest::newRow("nothing open, SIGINT") << m_sample << sample << SideWindow::None << Closing::Interrupt;
    QTest::newRow("nothing open, SIGHUP") << m_sample << sample << SideWindow::None << Closing::HangUp;
    QTest::newRow("nothing open, window system's close")
        << m_sample << sample << SideWindow::None << Closing::WindowSystem;
}

void BookEndTest::closingEndsTheBook()
{
    QFETCH(QString, book);
    QFETCH(QString, title);
    QFETCH(SideWindow, sideWindow);
    QFETCH(Closing, closing);
    if (sideWindow == SideWindow::NameDialog)
        forgetReaderName();

    QProcess run;
    startBook(run, book, title);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(workspaces().size(), 1);

    QString sideTitle;
    std::optional<QPoint> button;
    switch (sideWindow) {
    case SideWindow::None:
        break;
    case SideWindow::Notes:
        button = leftBarButton(NotesTop);
        sideTitle = QStringLiteral("memoForm");
        break;
    case SideWindow::Author:
        button = leftBarButton(AuthorTop);
        sideTitle = QStringLiteral("Информация об авторе");
        break;
    case SideWindow::NameDialog:
        sideTitle = QStringLiteral("Имя"); // a first start opens it by itself
        break;
    case SideWindow::Greeting:
        button = leftBarButton(GreetingTop);
        sideTitle = QStringLiteral("Мультимедийное приветствие");
        break;
    }
    if (!sideTitle.isEmpty()) {
        // A press that reached a window about to be made anew is lost: press again until the window
        // opens (one more press on an open window changes nothing).
        KVQ_WAIT_FOR(
            [&] {
                if (!visibleWindows(titlePattern(sideTitle), run.processId()).isEmpty())
                    return true;
                if (button)
                    press(*button);
                return false;
            }(),
            StartTimeoutMs, qPrintable(sideTitle + QStringLiteral(" did not open")));
    }

    switch (closing) {
    case Closing::CloseButton:
        press(mainCloseButton());
        break;
    case Closing::WindowSystem: {
        const QList<quint32> windows = visibleWindows(titlePattern(title), run.processId());
        QVERIFY(!windows.isEmpty());
        askWindowToClose(windows.first());
        break;
    }
    case Closing::Terminate:
        ::kill(pid_t(run.processId()), SIGTERM);
        break;
    case Closing::Interrupt:
        ::kill(pid_t(run.processId()), SIGINT);
        break;
    case Closing::HangUp:
        ::kill(pid_t(run.processId()), SIGHUP);
        break;
    }

    QVERIFY2(run.waitForFinished(EndTimeoutMs), "the book did not end");
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    KVQ_WAIT_FOR(engineHelpersOf(book).isEmpty(), EndTimeoutMs, "the engine's helpers outlived the book");
    // It ended through its close phase, which removed its working folder.
    QCOMPARE(workspaces(), QStringList());
}

void BookEndTest::restartsLeaveOneRun_data()
{
    QTest::addColumn<Restart>("restart");
    QTest::newRow("web button, second press") << Restart::WebButton;
    QTest::newRow("saved name") << Restart::SavedName;
}

void BookEndTest::restartsLeaveOneRun()
{
    QFETCH(Restart, restart);
    if (restart == Restart::SavedName)
        forgetReaderName();
    QProcess first;
    startBook(first, m_sample,
              sampleTitle(restart == Restart::SavedName ? QStringLiteral("Не задано") : ReaderName));
    if (QTest::currentTestFailed())
        return;
    qint64 run = first.processId();
    QString name = ReaderName;

    for (int round = 1; round <= 3; ++round) {
        const QString roundName = QStringLiteral("round %1").arg(round);
        if (restart == Restart::WebButton) {
            // The first press shows the edition's web page, the second starts the book afresh.
            press(leftBarButton(SampleWebTop));
            press(leftBarButton(SampleWebTop));
        } else {
            if (round > 1)
                press(ReaderNameLabel); // the first start asks by itself
            name = QStringLiteral("Reader %1").arg(round);
            typeName(name);
        }
        const qint64 next = waitForNewRun(m_sample, run, sampleTitle(name));
        QVERIFY2(next != 0, qPrintable(roundName + QStringLiteral(": no new run")));
        // The old run is gone, its engine helpers with it; the new one inherited nothing that keeps them.
        KVQ_WAIT_FOR(onlyOneRun(m_sample, next), EndTimeoutMs,
                     qPrintable(roundName + QStringLiteral(": more than one run")));
        // The web button's restart removed its folder in its close phase; the saved name's was left, and
        // the new run's start removed it.
        QCOMPARE(workspaces().size(), 1);
        run = next;
    }

    // The last run closes as usual, leaving nothing.
    press(mainCloseButton());
    KVQ_WAIT_FOR(runsOf(m_sample).isEmpty() && engineHelpersOf(m_sample).isEmpty(), EndTimeoutMs,
                 "the last run did not end");
    QCOMPARE(workspaces(), QStringList());
}

void BookEndTest::whatARunLeavesGoesAtTheNextStart_data()
{
    QTest::addColumn<Leaving>("leaving");
    QTest::newRow("killed run") << Leaving::Killed;
    QTest::newRow("edition without settings") << Leaving::SettingsMissing;
    QTest::newRow("setting that is not a number") << Leaving::SettingThatIsNotANumber;
}

void BookEndTest::whatARunLeavesGoesAtTheNextStart()
{
    QFETCH(Leaving, leaving);
    QProcess first;
    switch (leaving) {
    case Leaving::Killed:
        startBook(first, m_sample, sampleTitle(ReaderName));
        if (QTest::currentTestFailed())
            return;
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(EndTimeoutMs));
        break;
    case Leaving::SettingsMissing:
    case Leaving::SettingThatIsNotANumber: {
        first.start(leaving == Leaving::SettingsMissing ? m_noSettings : m_badSetting, {});
        QVERIFY(first.waitForStarted());
        // The create phase's message; the reader answers it.
        KVQ_WAIT_FOR(
            !visibleWindows(titlePattern(QStringLiteral("Kavquill Book")), first.processId()).isEmpty(),
            StartTimeoutMs, "no message at the start");
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        if (leaving == Leaving::SettingThatIsNotANumber) {
            // The book runs on without its settings; the system ends it through its close phase (the
            // main window, once shown, answers the request), which cannot empty the folder.
            KVQ_WAIT_FOR(showsWindowOtherThan(first.processId(), QStringLiteral("Kavquill Book")),
                         StartTimeoutMs, "the book did not run on after its message");
            ::kill(pid_t(first.processId()), SIGTERM);
        }
        QVERIFY2(first.waitForFinished(EndTimeoutMs), "the book did not end");
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        break;
    }
    }
    KVQ_WAIT_FOR(engineHelpersOf(m_sample).isEmpty(), EndTimeoutMs, "the engine's helpers outlived the book");
    const QStringList left = workspaces();
    QCOMPARE(left.size(), 1);
    // Whatever a run leaves, its owner can delete; here it gets a mark of its own.
    const QString leftFolder = dataFolder() + u'/' + left.first();
    QVERIFY(QFileInfo(leftFolder).permissions().testFlag(QFile::WriteOwner));
    QVERIFY(QFile(leftFolder + QStringLiteral("/left-behind")).open(QIODevice::WriteOnly));

    QProcess next;
    startBook(next, m_sample, sampleTitle(ReaderName));
    if (QTest::currentTestFailed())
        return;
    const QStringList now = workspaces();
    QCOMPARE(now.size(), 1);
    QVERIFY2(!QFileInfo::exists(dataFolder() + u'/' + now.first() + QStringLiteral("/left-behind")),
             "the folder the first run left is still there");
    press(mainCloseButton());
    QVERIFY(next.waitForFinished(EndTimeoutMs));
    QCOMPARE(workspaces(), QStringList());
}

void BookEndTest::notesTypedOutliveTheRun_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("keptIn"); // the file that holds the typed line afterwards
    const QString notes = QStringLiteral("kvq-sample-b41d6e.txt");
    // Ended by the system, the book saves the open notes as their close button would.
    QTest::newRow("SIGTERM") << int(SIGTERM) << notes;
    QTest::newRow("SIGHUP") << int(SIGHUP) << notes;
    QTest::newRow("SIGINT") << int(SIGINT) << notes;
    // Killed, it has no say: a copy of the lines typed a few seconds before is all there is.
    QTest::newRow("SIGKILL") << int(SIGKILL) << QStringLiteral(".kvq-sample-b41d6e.txt.unsaved");
}

void BookEndTest::notesTypedOutliveTheRun()
{
    QFETCH(int, signal);
    QFETCH(QString, keptIn);
    const QString typed = QStringLiteral("kept %1").arg(signal);
    const QString kept = dataFolder() + u'/' + keptIn;
    QFile::remove(kept);

    QProcess run;
    startBook(run, m_sample, sampleTitle(ReaderName));
    if (QTest::currentTestFailed())
        return;
    KVQ_WAIT_FOR(
        [&] {
            if (!visibleWindows(titlePattern(QStringLiteral("memoForm")), run.processId()).isEmpty())
                return true;
            press(leftBarButton(NotesTop));
            return false;
        }(),
        StartTimeoutMs, "the notes did not open");
    auto holds = [&typed](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(typed);
    };
    auto holdsTheLine = [&] { return holds(kept); };
    // The notes stand in the middle of the screen, their text box under it. What is typed there
    // shows in the copy of unsaved lines a few seconds later; keys that reached a window still
    // coming on the screen are typed again.
    const QString copy = dataFolder() + QStringLiteral("/.kvq-sample-b41d6e.txt.unsaved");
    for (int attempt = 0; attempt < 3 && !holds(copy); ++attempt) {
        const QList<quint32> notes =
            visibleWindows(titlePattern(QStringLiteral("memoForm")), run.processId());
        QVERIFY2(!notes.isEmpty(), "the notes closed");
        press(QGuiApplication::primaryScreen()->geometry().center());
        QVERIFY(xdotool({QStringLiteral("type"), typed}));
        (void)QTest::qWaitFor([&] { return holds(copy); }, 10000);
    }
    QVERIFY2(holds(copy), "what was typed never reached the notes");
    QVERIFY(!holdsTheLine() || signal == SIGKILL);

    ::kill(pid_t(run.processId()), signal);
    QVERIFY2(run.waitForFinished(EndTimeoutMs), "the book did not end");
    QVERIFY2(holdsTheLine(), qPrintable(kept));
}

// A book is one application: started again while it runs, the running copy comes forward and the
// second start ends at once, before it makes a working folder or a window of its own.
void BookEndTest::secondStartLeavesOneRun()
{
    QProcess first;
    startBook(first, m_sample, sampleTitle(ReaderName));
    if (QTest::currentTestFailed())
        return;
    const QList<quint32> firstWindows = visibleWindows(QString(), first.processId());

    QProcess second;
    second.start(m_sample, {});
    QVERIFY2(second.waitForFinished(EndTimeoutMs), "the second start did not end");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(onlyOneRun(m_sample, first.processId()));
    QCOMPARE(workspaces().size(), 1);
    QCOMPARE(visibleWindows(QString(), first.processId()), firstWindows);

    // The running copy still answers: it closes as the reader closes it, and a start after it runs.
    press(mainCloseButton());
    QVERIFY2(first.waitForFinished(EndTimeoutMs), "the book did not end");
    QProcess third;
    startBook(third, m_sample, sampleTitle(ReaderName));
    if (QTest::currentTestFailed())
        return;
    press(mainCloseButton());
    QVERIFY2(third.waitForFinished(EndTimeoutMs), "the book did not end");
}

QTEST_MAIN(BookEndTest)
// A page that shows its messages one after another for ever: each is the book's own, in Russian,
// and the book's close button still ends the book.
void BookEndTest::pageMessagesInALoopDoNotHoldTheBook()
{
    QProcess run;
    startBook(run, m_alertLoop, sampleTitle(ReaderName));
    if (QTest::currentTestFailed())
        return;
    KVQ_WAIT_FOR(
        !visibleWindows(titlePattern(QStringLiteral("Сообщение страницы")), run.processId()).isEmpty(),
        StartTimeoutMs, "the page's message did not show");
    press(mainCloseButton());
    QVERIFY2(run.waitForFinished(EndTimeoutMs), "the book did not end");
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    KVQ_WAIT_FOR(engineHelpersOf(m_alertLoop).isEmpty(), EndTimeoutMs,
                 "the engine's helpers outlived the book");
    QCOMPARE(workspaces(), QStringList());
}

// A book whose storage entry is damaged cannot be read at all: it says so once, in Russian, and
// ends when the reader has read it, with no window left half-built and nothing left on disk.
void BookEndTest::damagedBookSaysWhyAndLeavesNothing()
{
    QByteArray bytes = kvq::test::readFile(m_sample);
    // The storage comes after the shell program, whose own code knows the compound file's signature.
    const qsizetype storage = bytes.indexOf(QByteArray::fromHex("d0cf11e0a1b11ae1"),
                                            QFileInfo(QStringLiteral(KVQ_SHELL_PATH)).size());
    QVERIFY(storage > 0);
    bytes[storage + 700] = char(bytes[storage + 700] ^ 0x5a);
    const QString damaged = m_dir.filePath(QStringLiteral("damaged-") + QFileInfo(m_sample).fileName());
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
    m_books << damaged;

    QProcess run;
    run.start(damaged, {});
    QVERIFY(run.waitForStarted());
    KVQ_WAIT_FOR(!visibleWindows(titlePattern(QStringLiteral("Kavquill Book")), run.processId()).isEmpty(),
                 StartTimeoutMs, "no message at the start");
    // Only the message: no main window stands behind it.
    QVERIFY(!showsWindowOtherThan(run.processId(), QStringLiteral("Kavquill Book")));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY2(run.waitForFinished(EndTimeoutMs), "the book did not end");
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    KVQ_WAIT_FOR(engineHelpersOf(damaged).isEmpty(), EndTimeoutMs, "the engine's helpers outlived the book");
    QCOMPARE(workspaces(), QStringList());
}

#include "BookEndTest.moc"
