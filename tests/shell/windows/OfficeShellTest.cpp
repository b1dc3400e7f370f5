// The office attachments in the running shell: the buttons and page commands of the main window
// hand the sample book's document and workbook to the desktop's program, and closing the book lets
// go of them and deletes the run's files while the reader's copies stay.

#include "core/office/OfficeAttachments.h"
#include "core/state/Edition.h"
#include "core/state/ReadingState.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/web/WebViewAdapter.h"
#include "shell/windows/MainWindow.h"
#include "support/BookFixture.h"
#include "support/DesktopHandlers.h"
#include "support/FileBytes.h"
#include "support/ShellTestApplication.h"

#include <QTest>
#include <QToolButton>
#include <memory>

using namespace kvq;
using Program = test::DesktopHandlers::Program;

namespace {
// MIME types by which the desktop handlers record and look up launches.
const QString Word = QStringLiteral("application/msword");
const QString Excel = QStringLiteral("application/vnd.ms-excel");

// Reads a file of the sample edition as it is stored, so that it can be compared with the bytes a
// launched program was given.
QByteArray editionBytes(const QString& file)
{
    return test::readFile(QStringLiteral(KVQ_EDITIONS_DIR "/sample/") + file);
}
} // namespace

class OfficeShellTest : public QObject {
    Q_OBJECT
public:
    // Both references come from main and outlive the test object.
    OfficeShellTest(ShellApplication& app, test::DesktopHandlers& desktop) : m_app(app), m_desktop(desktop) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void eachPressOfTheButtonOpensTheDocument();
    void pageCommandsRunTheSameHandlers_data();
    void pageCommandsRunTheSameHandlers();
    void failedPressesShowTheirMessage_data();
    void failedPressesShowTheirMessage();
    // Last: the book is closed.
    void closingLetsGoAndDeletesTheRunsFilesButNotTheReadersCopies();

private:
    // qFatal ends the whole run when the button is missing, rather than passing a null pointer to
    // mouseClick.
    QToolButton* button(const char* name) const
    {
        auto* found = m_shell->mainWindow().findChild<QToolButton*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no button %s", name);
        return found;
    }
    // Waits for the launch a press made and checks what the program was given; the shell is then
    // minimised, and is shown again for the next step.
    bool openedOnce(const QString& mimeType, const QString& editionFile, qsizetype before);

    ShellApplication& m_app;
    test::DesktopHandlers& m_desktop;
    std::unique_ptr<test::BookFixture> m_book;
    // Built once in initTestCase and shared by every slot, so state left by earlier slots carries
    // into later ones.
    std::unique_ptr<Shell> m_shell;
};

void OfficeShellTest::initTestCase()
{
    // With Recorder for both types, a press records the launch and the file it was handed.
    m_desktop.set(Word, Program::Recorder);
    m_desktop.set(Excel, Program::Recorder);
    test::storeReaderName(QStringLiteral("Анна"));
    m_book = std::make_unique<test::BookFixture>(QStringLiteral("sample"));
    m_shell = std::make_unique<Shell>(m_app, m_book->path());
    m_shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_shell->mainWindow()));
    // Waits up to 20 seconds for the book to reach its first page before any press.
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->reading().bookmarkPage(), QStringLiteral("P1"), 20000);
    // The attachments stay packed until a press needs them: the start copies none of them.
    QVERIFY(!m_shell->edition().wordPath.isEmpty() && !QFileInfo::exists(m_shell->edition().wordPath));
    QVERIFY(!m_shell->edition().excelPath.isEmpty() && !QFileInfo::exists(m_shell->edition().excelPath));
}

void OfficeShellTest::cleanupTestCase()
{
    // Destroys the shell before main's application object goes.
    m_shell.reset();
}

bool OfficeShellTest::openedOnce(const QString& mimeType, const QString& editionFile, qsizetype before)
{
    // The test macros return from the function they sit in, so they are wrapped in a void lambda.
    // openedOnce still returns a bool, which it reads from currentTestFailed.
    [&] {
        // Waits for the count to reach before + 1 and fails when the count that arrives is
        // different from that.
        QCOMPARE(m_desktop.waitForLaunches(mimeType, before + 1), before + 1);
        const QByteArray original = editionBytes(editionFile);
        QVERIFY(!original.isEmpty());
        // Checks every launch of the type so far, not only the new one: each got one argument and
        // the packed file's exact bytes.
        for (const auto& launch : m_desktop.launches(mimeType)) {
            QCOMPARE(launch.arguments.size(), 1);
            QCOMPARE(launch.content, original);
        }
        QTRY_VERIFY(m_shell->mainWindow().isMinimized());
        m_shell->mainWindow().showNormal();
        QTRY_VERIFY(!m_shell->mainWindow().isMinimized());
    }();
    return !QTest::currentTestFailed();
}

void OfficeShellTest::eachPressOfTheButtonOpensTheDocument()
{
    test::MessageBoxCatcher boxes;
    // A second press must launch again, even though the first already opened the document.
    for (int press = 0; press < 2; ++press) {
        const qsizetype before = m_desktop.launches(Word).size();
        QTest::mouseClick(button("wordbut"), Qt::LeftButton);
        QVERIFY(openedOnce(Word, QStringLiteral("Word.doc"), before));
    }
    QVERIFY(m_shell->office().wordApp());
    QCOMPARE(boxes.texts(), QStringList());
}

void OfficeShellTest::pageCommandsRunTheSameHandlers_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("editionFile");
    QTest::newRow("kvq_word") << QStringLiteral("kvq_word") << Word << QStringLiteral("Word.doc");
    QTest::newRow("kvq_excel") << QStringLiteral("kvq_excel") << Excel << QStringLiteral("Excel.xls");
}

void OfficeShellTest::pageCommandsRunTheSameHandlers()
{
    QFETCH(QString, command);
    QFETCH(QString, mimeType);
    QFETCH(QString, editionFile);
    test::MessageBoxCatcher boxes;
    const qsizetype before = m_desktop.launches(mimeType).size();

    // Sends the command through the view's navigation, as a page link would, instead of pressing a
    // button.
    m_shell->mainWindow().view().navigate(command);

    QVERIFY(openedOnce(mimeType, editionFile, before));
    QCOMPARE(boxes.texts(), QStringList()); // no page named like the command was looked for
    QCOMPARE(m_shell->reading().bookmarkPage(), QStringLiteral("P1"));
}

void OfficeShellTest::failedPressesShowTheirMessage_data()
{
    // The Program value is carried as int and converted back in the test body.
    QTest::addColumn<int>("program");
    QTest::addColumn<QString>("message");
    QTest::newRow("no program") << int(Program::None)
                                << QStringLiteral("Для открытия файла необходимо установить Microsoft Excel");
    QTest::newRow("program cannot start")
        << int(Program::Broken) << QStringLiteral("Неверный формат Excel-файла");
}

void OfficeShellTest::failedPressesShowTheirMessage()
{
    QFETCH(int, program);
    QFETCH(QString, message);
    m_desktop.set(Excel, Program(program));
    const auto* before = m_shell->office().excelApp();
    const qsizetype launches = m_desktop.launches(Excel).size();
    {
        test::MessageBoxCatcher boxes;
        QTest::mouseClick(button("excelbut"), Qt::LeftButton);
        // QTRY waits for the box; the catcher goes out of scope before the checks on the shell.
        QTRY_COMPARE(boxes.texts(), QStringList{message});
    }
    // A successful launch minimises the window; a failed one must not.
    QVERIFY(!m_shell->mainWindow().isMinimized());
    QCOMPARE(m_shell->office().excelApp(), before);
    QCOMPARE(m_desktop.launches(Excel).size(), launches);
    // Puts Recorder back, so the last slot can rely on launches being recorded.
    m_desktop.set(Excel, Program::Recorder);
}

void OfficeShellTest::closingLetsGoAndDeletesTheRunsFilesButNotTheReadersCopies()
{
    // Relies on earlier slots having opened both programs, which holds because slots run in
    // declaration order.
    QVERIFY(m_shell->office().wordApp());
    QVERIFY(m_shell->office().excelApp());
    QStringList copies;
    for (const QString& type : {Word, Excel}) {
        for (const auto& launch : m_desktop.launches(type))
            copies << launch.arguments.first();
    }
    // Every press and command for a type handed out the same path. For example, three Word
    // launches give one path, so two paths remain in all.
    copies.removeDuplicates();
    QCOMPARE(copies.size(), 2); // one unchanged copy of each, handed out again at each press
    // Kept before closing, so its removal can be checked afterwards.
    const QString workspace = m_shell->edition().workspace;

    m_shell->mainWindow().close();

    QCOMPARE(m_shell->office().wordApp(), nullptr);
    QCOMPARE(m_shell->office().excelApp(), nullptr);
    QVERIFY(!QFileInfo::exists(m_shell->edition().wordPath));
    QVERIFY(!QFileInfo::exists(m_shell->edition().excelPath));
    QVERIFY(!QFileInfo::exists(workspace));
    for (const QString& copy : copies)
        QVERIFY2(QFileInfo(copy).isFile(), qPrintable(copy));
    // The Word launches were added first, so copies.first() is the reader's Word copy; it must
    // still hold the packed bytes.
    QCOMPARE(editionBytes(QStringLiteral("Word.doc")), test::readFile(copies.first()));
}

int main(int argc, char** argv)
{
    test::DesktopHandlers desktop; // before anything asks the desktop for a program
    // With quitOnLastWindowClosed set, closing the main window in the last slot ends the book as a
    // reader closing it would.
    test::ShellTestApplication shell(argc, argv, {.quitOnLastWindowClosed = true});
    OfficeShellTest test(shell.app(), desktop);
    return QTest::qExec(&test, argc, argv);
}

#include "OfficeShellTest.moc"
