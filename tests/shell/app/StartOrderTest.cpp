// What a book's start does before its start page is on the screen: the book's frame comes before
// the page engine, and the media and print systems wait for their first use. A program of its own, so that
// nothing has started the engine or the media system before.

#include "core/state/ReadingState.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/platform/CupsLibrary.h"
#include "shell/platform/LoadedAudioPlayer.h"
#include "shell/web/StartTiming.h"
#include "shell/windows/MainWindow.h"
#include "support/BookFixture.h"
#include "support/FileBytes.h"
#include "support/LogCapture.h"
#include "support/ShellTestApplication.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <optional>

using namespace kvq;

namespace {

// The threads the page engine starts in this process when it starts.
QStringList engineThreads()
{
    QStringList found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString name =
            QString::fromLocal8Bit(test::readFile(tasks.filePath(task + QStringLiteral("/comm")))).trimmed();
        if (name.startsWith(QStringLiteral("Chrome_")))
            found << name;
    }
    return found;
}

// Which of the libraries a book's start should do without are mapped into this process.
QStringList mappedOf(const QStringList& names)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString file = QString::fromLocal8Bit(line.mid(line.lastIndexOf('/') + 1));
        for (const QString& name : names) {
            if (line.contains('/') && file.startsWith(name) && !found.contains(file))
                found << file;
        }
    }
    return found;
}

// The media system (the media framework, the plugins its scan loads, the audio server's client) and
// the print system's client.
const QStringList mediaLibraries{QStringLiteral("libgst"), QStringLiteral("libpulse")};
const QStringList printLibraries{QStringLiteral("libcups")};

// Keeps what the engine threads were when the main window was first exposed.
class FirstExpose : public QObject {
public:
    explicit FirstExpose(const QWidget& window) : m_window(window) {}
    std::optional<QStringList> threadsThen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window && window == m_window.windowHandle() &&
            window->isExposed() && !threadsThen)
            threadsThen = engineThreads();
        return false;
    }

private:
    const QWidget& m_window;
};

} // namespace

class StartOrderTest : public QObject {
    Q_OBJECT
public:
    explicit StartOrderTest(ShellApplication& app) : m_app(app) {}

private slots:
    void init() { test::storeReaderName(QStringLiteral("Анна")); }
    // First: it needs a process whose engine has not started yet.
    void theFrameIsOnTheScreenBeforeTheEngineStarts();
    void mediaAndPrintingWaitForTheirFirstUse();
    void startIsMarkedAtTheWindowAndAtTheCompletePage();

private:
    ShellApplication& m_app;
};

void StartOrderTest::theFrameIsOnTheScreenBeforeTheEngineStarts()
{
    QVERIFY2(engineThreads().isEmpty(), qPrintable(engineThreads().join(u' ')));
    test::BookFixture book(QStringLiteral("sample"));
    Shell shell(m_app, book.path());
    QVERIFY2(engineThreads().isEmpty(), "the engine started while the book was made");
    FirstExpose expose(shell.mainWindow());
    m_app.installEventFilter(&expose);
    shell.show();
    QTRY_VERIFY_WITH_TIMEOUT(expose.threadsThen.has_value(), 20000);
    m_app.removeEventFilter(&expose);
    QVERIFY2(expose.threadsThen->isEmpty(), qPrintable(expose.threadsThen->join(u' ')));
    // The start page follows, through the engine, which these threads show to have started.
    QTRY_COMPARE_WITH_TIMEOUT(shell.reading().bookmarkPage(), QStringLiteral("P1"), 20000);
    QVERIFY(!engineThreads().isEmpty());
    shell.mainWindow().close();
}

void StartOrderTest::mediaAndPrintingWaitForTheirFirstUse()
{
    test::BookFixture book(QStringLiteral("sample"));
    {
        Shell shell(m_app, book.path());
        shell.show();
        QTRY_COMPARE_WITH_TIMEOUT(shell.reading().bookmarkPage(), QStringLiteral("P1"), 20000);
        const QStringList early = mappedOf(mediaLibraries + printLibraries);
        QVERIFY2(early.isEmpty(), qPrintable(early.join(u' ')));
        shell.mainWindow().close();
    }
    // Opening a recording brings the media system in, as the greeting's first play does; the
    // player comes from the module the shell carries.
    platform::LoadedAudioPlayer player;
    QCOMPARE(player.mode(), AudioPlayer::Mode::NotOpen);
    QVERIFY(mappedOf(mediaLibraries).isEmpty());
    player.open(QStringLiteral(KVQ_EDITIONS_DIR "/sample/Audiopr.mp3"));
    QCOMPARE(player.mode(), AudioPlayer::Mode::Stopped);
    QVERIFY2(player.length() > 0, qPrintable(QString::number(player.length())));
    QVERIFY(!mappedOf({QStringLiteral("libgstreamer")}).isEmpty());
    // The print system's library comes with the first job, when it is asked for a printer.
    QVERIFY(platform::CupsLibrary::instance().loaded());
    QVERIFY(!mappedOf(printLibraries).isEmpty());
}

// The marks the start benchmark times: the window first, then the start page with its pictures.
void StartOrderTest::startIsMarkedAtTheWindowAndAtTheCompletePage()
{
    test::BookFixture book(QStringLiteral("sample"));
    test::LogCapture log;
    StartTiming::watchWhenAsked();
    Shell shell(m_app, book.path());
    shell.show();
    const auto marks = [&log] {
        QStringList texts;
        for (const test::LogCapture::Message& message : log.messages()) {
            if (message.category == u"kvq.start")
                texts << message.text;
        }
        return texts;
    };
    QTRY_VERIFY_WITH_TIMEOUT(marks().size() == 2, 20000);
    const QStringList texts = marks();
    QVERIFY2(texts[0].startsWith(u"window shown ") && texts[1].startsWith(u"page complete "),
             qPrintable(texts.join(u'\n')));
    QVERIFY(texts[0].split(u' ')[2].toLongLong() < texts[1].split(u' ')[2].toLongLong());
    // The book's start page, not the empty document before it: the sample's has pictures.
    QVERIFY2(!texts[1].endsWith(u"(0 pictures)"), qPrintable(texts[1]));
    QCOMPARE(shell.reading().bookmarkPage(), QStringLiteral("P1"));
    shell.mainWindow().close();
}

int main(int argc, char** argv)
{
    test::ShellTestApplication shell(argc, argv);
    StartOrderTest test(shell.app());
    return QTest::qExec(&test, argc, argv);
}

#include "StartOrderTest.moc"
