// The reader-name dialog at a first start of a real book (the shell program with an edition built
// onto it): the cross leaves the name unset, so the next start asks again; saving stores the name and
// ends this run without its close phase, asking for the book to start afresh once the run is over.
// The new run, a process of its own, shows the name in its title and pages, and clears the working
// folder this run left.

#include "BookBuilder.h"
#include "EditionFolder.h"
#include "core/package/Cp1251.h"
#include "core/platform/ProcessLauncher.h"
#include "core/platform/ShellFolders.h"
#include "core/state/Edition.h"
#include "core/state/ReadingState.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/ReaderNameDialog.h"
#include "support/BookFixture.h"
#include "support/ShellTestApplication.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace kvq;

namespace {

constexpr int startTimeoutMs = 60000;
const QString NewName = QStringLiteral("Анна Каренина");

QVariant stored(const QString& key)
{
    return QSettings(platform::readerSettingsFile(), QSettings::IniFormat).value(key);
}

// The processes running the given program, this one left out.
QList<qint64> processesOf(const QString& program)
{
    QList<qint64> found;
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && pid != ::getpid() &&
            QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry)) == wanted)
            found << pid;
    }
    return found;
}

QStringList windowTitles()
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    xwininfo.waitForFinished(10000);
    QStringList titles;
    for (const QString& line : QString::fromUtf8(xwininfo.readAllStandardOutput()).split(u'\n')) {
        const qsizetype open = line.indexOf(u'"');
        const qsizetype close = line.indexOf(QStringLiteral("\":"), open + 1);
        if (open >= 0 && close > open)
            titles << line.mid(open + 1, close - open - 1);
    }
    return titles;
}

// The titles of the pages a process shows, asked of its page engine's debugging port.
QStringList pageTitles(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return {};
    // The engine's debugging server speaks HTTP/1.1 only and keeps the connection: the answer ends
    // where its length says.
    socket.write("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    qsizetype bodyStart = -1;
    qsizetype length = -1;
    while (socket.waitForReadyRead(3000)) {
        answer += socket.readAll();
        bodyStart = answer.indexOf("\r\n\r\n");
        if (bodyStart < 0)
            continue;
        bodyStart += 4;
        const QByteArray header = answer.left(bodyStart).toLower();
        const qsizetype at = header.indexOf("content-length:");
        length =
            at < 0 ? -1 : header.mid(at + 15, header.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        if (length >= 0 && answer.size() - bodyStart >= length)
            break;
    }
    if (bodyStart < 0 || length < 0)
        return {};
    const QJsonDocument json = QJsonDocument::fromJson(answer.mid(bodyStart, length));
    QStringList titles;
    for (const QJsonValue& target : json.array())
        titles << target.toObject().value(QStringLiteral("title")).toString();
    return titles;
}

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class NameRestartTest : public QObject {
    Q_OBJECT
public:
    explicit NameRestartTest(ShellApplication& app) : m_app(app) {}

private slots:
    void initTestCase();
    void firstStartCrossLeavesTheNameUnsetAndTheNextStartAsksAgain();
    void savingRestartsTheBookWithTheNewName();
    void cleanupTestCase();

private:
    // Starts a run of the book and, when its name dialog opens, hands the dialog to `act`.
    // Returns what the dialog's edit box showed when it opened.
    QString startAndAnswerTheDialog(const std::function<void(ReaderNameDialog&)>& act);

    ShellApplication& m_app;
    QTemporaryDir m_dir;
    QString m_bookPath;
    std::unique_ptr<Shell> m_shell;
    QList<qint64> m_newRun;
};

void NameRestartTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The sample edition with the reader's name in the title of its first page.
    const test::EditionCopy edition(QStringLiteral("sample"));
    QFile first(edition.path() + QStringLiteral("/p1.html"));
    QVERIFY(first.open(QIODevice::ReadOnly));
    QString page = cp1251::decode(first.readAll());
    first.close();
    const QString title = QStringLiteral("<title>Оглавление — Чайная книжка</title>");
    QVERIFY(page.contains(title));
    edition.write(QStringLiteral("p1.html"),
                  page.replace(title, QStringLiteral("<title>Страница для <KvqUser></title>")));

    const builder::EditionFolder folder = builder::EditionFolder::scan(edition.path());
    m_bookPath = m_dir.filePath(QStringLiteral("Моя книга"));
    builder::BookBuilder(folder, builder::readEditionId(folder))
        .writeBook(QStringLiteral(KVQ_SHELL_PATH), m_bookPath);
    QVERIFY(QFileInfo(m_bookPath).isExecutable());
    QVERIFY(!stored("Name/Value").isValid()); // a reader who has never saved a name
}

QString NameRestartTest::startAndAnswerTheDialog(const std::function<void(ReaderNameDialog&)>& act)
{
    m_shell = std::make_unique<Shell>(m_app, m_bookPath);
    ReaderNameDialog& dialog = m_shell->nameDialog();
    QString shownName;
    bool answered = false;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!dialog.isVisible() || answered)
            return;
        answered = true;
        shownName = dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
        act(dialog);
    });
    watch.start();
    m_shell->show();
    if (!QTest::qWaitFor([&] { return answered && !dialog.isVisible(); }, startTimeoutMs))
        qFatal("the name dialog did not open at the first start");
    return shownName;
}

void NameRestartTest::firstStartCrossLeavesTheNameUnsetAndTheNextStartAsksAgain()
{
    const QString shown = startAndAnswerTheDialog([](ReaderNameDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    });
    QCOMPARE(shown, QStringLiteral("Не задано"));
    QVERIFY(!stored("Name/Value").isValid());
    QVERIFY(!m_app.terminateRequested());
    QVERIFY(!m_app.restartRequested());
    QCOMPARE(m_shell->mainWindow().findChild<QLabel*>(QStringLiteral("userlabel"))->text(),
             QStringLiteral("Не задано"));
    QVERIFY(m_shell->mainWindow().isVisible());
    m_shell.reset();
}

void NameRestartTest::savingRestartsTheBookWithTheNewName()
{
    const quint16 debugPort = freeLoopbackPort();
    QVERIFY(debugPort != 0);
    QVERIFY(processesOf(m_bookPath).isEmpty());

    const QString shown = startAndAnswerTheDialog([](ReaderNameDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(NewName);
        QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
    });
    QCOMPARE(shown, QStringLiteral("Не задано")); // asked again: the cross stored nothing

    // This run: the name is stored as typed and shown; it ends without its close phase, and the new
    // run waits for its end.
    QCOMPARE(stored("Name/Value").toString(), NewName);
    QCOMPARE(m_shell->reading().readerName(), NewName);
    // A name too long for the label is cut there and shown whole in its hint.
    const QLabel* nameLabel = m_shell->mainWindow().findChild<QLabel*>(QStringLiteral("userlabel"));
    QCOMPARE(nameLabel->toolTip().isEmpty() ? nameLabel->text() : nameLabel->toolTip(), NewName);
    QVERIFY(NewName.startsWith(nameLabel->text().remove(u'…')));
    QVERIFY(m_app.terminateRequested());
    QVERIFY(m_app.restartRequested());
    QVERIFY(processesOf(m_bookPath).isEmpty());
    const QString workspace = m_shell->edition().workspace;
    QVERIFY(QFileInfo::exists(workspace + QStringLiteral("/storage.kvq")));

    // The run ends (its windows go, and the hold on its folder); then, as the program's end does, the
    // book starts afresh.
    m_shell.reset();
    QVERIFY(QFileInfo::exists(workspace + QStringLiteral("/storage.kvq")));
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", QByteArray("127.0.0.1:") + QByteArray::number(debugPort));
    QVERIFY(platform::startProgram(m_bookPath));
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");

    // The new run: a process of the book itself, with the name in its title and in its pages.
    QVERIFY(QTest::qWaitFor([&] { return !(m_newRun = processesOf(m_bookPath)).isEmpty(); }, startTimeoutMs));
    const QString expectedTitle = QStringLiteral("Чайная книжка — читатель: ") + NewName;
    QVERIFY2(QTest::qWaitFor([&] { return windowTitles().contains(expectedTitle); }, startTimeoutMs),
             qPrintable(windowTitles().join(u'\n')));
    const QString expectedPage = QStringLiteral("Страница для ") + NewName;
    QVERIFY2(QTest::qWaitFor([&] { return pageTitles(debugPort).contains(expectedPage); }, startTimeoutMs),
             qPrintable(pageTitles(debugPort).join(u'\n')));
    // Its start removed the folder this run left, whose hold went with this run.
    QVERIFY(!QFileInfo::exists(workspace));
    QVERIFY2(!windowTitles().contains(QStringLiteral("Чайная книжка — читатель: Не задано")),
             "no run with the old name remains on the screen");
}

void NameRestartTest::cleanupTestCase()
{
    m_shell.reset();
    for (qint64 pid : processesOf(m_bookPath))
        m_newRun << pid;
    for (qint64 pid : m_newRun)
        ::kill(pid_t(pid), SIGTERM);
}

int main(int argc, char** argv)
{
    test::ShellTestApplication shell(argc, argv, {.quitOnLastWindowClosed = true});
    NameRestartTest test(shell.app());
    return QTest::qExec(&test, argc, argv);
}

#include "NameRestartTest.moc"
