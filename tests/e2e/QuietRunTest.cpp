// A reader starts the sample book, its first page shows, and the reader closes it with the close
// button: a normal run says nothing on the console, from start to end. With the debug variable set,
// the shell's own log and the libraries' chatter come back; rules the reader gives Qt are kept.

#include "support/BookFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

constexpr int StartTimeoutMs = 90000;
constexpr int CloseTimeoutMs = 60000;

// The sample edition's first page opens with a band of this colour across the page.
const QColor PageBand(0x8c, 0xbd, 0x12);
constexpr int PageBandRun = 300; // pixels in a row: no control of the shell's own has that colour

// The variables that change what a run prints; the test sets the ones a row needs.
const char* const ConsoleVariables[] = {"KVQ_DEBUG",          "QT_LOGGING_RULES",           "QT_LOGGING_CONF",
                                        "QT_MESSAGE_PATTERN", "QTWEBENGINE_CHROMIUM_FLAGS", "GST_DEBUG",
                                        "PULSE_LOG",          "QT_FATAL_WARNINGS"};

enum class Console {
    Silent,      // nothing at all on stdout or stderr
    DebugOn,     // the shell's categories trace the run, and the libraries' chatter is back
    OnlyOurDebug // the reader's rule turned our debug lines on; everything else stays quiet
};

bool near(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) <= 3 && std::abs(qGreen(pixel) - colour.green()) <= 3 &&
           std::abs(qBlue(pixel) - colour.blue()) <= 3;
}

// Whether the screen shows a run of the colour at least `length` pixels long.
bool screenShows(const QColor& colour, int length)
{
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < screen.height(); y += 4) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        int run = 0;
        for (int x = 0; x < screen.width(); ++x) {
            run = near(row[x], colour) ? run + 1 : 0;
            if (run >= length)
                return true;
        }
    }
    return false;
}

QStringList workspaces()
{
    const QString data =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kavquill");
    return QDir(data).entryList({QStringLiteral("*temp")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

QStringList lines(const QByteArray& output)
{
    return QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

Q_DECLARE_METATYPE(Console)

class QuietRunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startPageAndClose_data();
    void startPageAndClose();

private:
    QTemporaryDir m_dir;
    QString m_book;
};

void QuietRunTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool presses the close button as a reader does");
    // A path with a space and Cyrillic letters, as readers have them.
    m_book = m_dir.filePath(QStringLiteral("Книга sample"));
    QProcess builder;
    builder.start(QStringLiteral(KVQ_BUILDER_PATH),
                  {QStringLiteral(KVQ_EDITIONS_DIR "/sample"), QStringLiteral("-o"), m_book,
                   QStringLiteral("--shell"), QStringLiteral(KVQ_SHELL_PATH)});
    QVERIFY(builder.waitForFinished(120000));
    QVERIFY2(builder.exitStatus() == QProcess::NormalExit && builder.exitCode() == 0,
             builder.readAllStandardError().constData());
    // A reader with a name: the first-run dialog stays closed.
    kvq::test::storeReaderName(QStringLiteral("Анна"));
}

void QuietRunTest::startPageAndClose_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<Console>("console");
    QTest::newRow("normal run") << QStringList() << Console::Silent;
    QTest::newRow("debug variable set") << QStringList{QStringLiteral("KVQ_DEBUG=1")} << Console::DebugOn;
    QTest::newRow("the reader's own logging rule")
        << QStringList{QStringLiteral("QT_LOGGING_RULES=kvq.*.debug=true")} << Console::OnlyOurDebug;
}

void QuietRunTest::startPageAndClose()
{
    QFETCH(QStringList, variables);
    QFETCH(Console, console);
    QVERIFY(workspaces().isEmpty());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : ConsoleVariables)
        environment.remove(QString::fromLatin1(name));
    for (const QString& variable : variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    QProcess book;
    book.setProcessEnvironment(environment);
    book.start(m_book, {});
    QVERIFY2(book.waitForStarted(), qPrintable(book.errorString()));

    // The first page shows.
    QTRY_VERIFY2_WITH_TIMEOUT(book.state() != QProcess::Running || screenShows(PageBand, PageBandRun),
                              "the first page did not show", StartTimeoutMs);
    if (book.state() != QProcess::Running)
        QFAIL(qPrintable(QStringLiteral("the book ended early\n") +
                         QString::fromUtf8(book.readAllStandardError())));
    QCOMPARE(workspaces().size(), 1);
    // The page's load is logged when the engine reports it, which may come after the page shows:
    // with the debug output on, wait for it before closing, so that a prompt close cannot cut it off.
    QByteArray err;
    if (console == Console::DebugOn)
        QTRY_VERIFY2_WITH_TIMEOUT((err += book.readAllStandardError()).contains("\nkvq.web: "),
                                  "the page's load was not logged", StartTimeoutMs);

    // The reader presses the close button at the right of the title bar.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QString::number(screen.right() - 22),
                                QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")}),
             0);
    QVERIFY2(book.waitForFinished(CloseTimeoutMs), "the book did not close");
    QCOMPARE(book.exitStatus(), QProcess::NormalExit);
    QCOMPARE(book.exitCode(), 0);
    // The close phase ran: the run's working folder is gone.
    QVERIFY(workspaces().isEmpty());

    const QByteArray out = book.readAllStandardOutput();
    err += book.readAllStandardError();
    const QString printed =
        QStringLiteral("stdout:\n%1\nstderr:\n%2").arg(QString::fromUtf8(out), QString::fromUtf8(err));
    switch (console) {
    case Console::Silent:
        QVERIFY2(out.isEmpty() && err.isEmpty(), qPrintable(printed));
        break;
    case Console::DebugOn: {
        const QStringList printedLines = lines(err);
        for (const char* category : {"kvq.package: ", "kvq.storage: ", "kvq.settings: ", "kvq.web: "}) {
            const bool found =
                std::any_of(printedLines.cbegin(), printedLines.cend(), [category](const QString& line) {
                    return line.startsWith(QLatin1StringView(category));
                });
            QVERIFY2(found,
                     qPrintable(QStringLiteral("no %1line\n").arg(QLatin1StringView(category)) + printed));
        }
        const bool othersToo = std::any_of(printedLines.cbegin(), printedLines.cend(),
                                           [](const QString& line) { return !line.startsWith(u"kvq."); });
        QVERIFY2(othersToo, qPrintable(QStringLiteral("the libraries' own messages stayed off\n") + printed));
        break;
    }
    case Console::OnlyOurDebug:
        QVERIFY2(out.isEmpty() && !err.isEmpty(), qPrintable(printed));
        for (const QString& line : lines(err))
            QVERIFY2(line.startsWith(u"kvq."), qPrintable(printed));
        break;
    }
}

QTEST_MAIN(QuietRunTest)
#include "QuietRunTest.moc"
