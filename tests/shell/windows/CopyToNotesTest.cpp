// The notes inside a running book: the notes step of the show phase and copying the text selected in
// a page (a real page in the real web engine) into the notes.

#include "core/notes/NotesFile.h"
#include "core/platform/ShellFolders.h"
#include "core/state/Edition.h"
#include "core/state/ReadingState.h"
#include "shell/app/BookCommands.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/web/WebViewAdapter.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/NotesWindow.h"
#include "support/BookFixture.h"
#include "support/FileBytes.h"
#include "support/ShellTestApplication.h"

#include <QFile>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <memory>

using namespace kvq;

namespace {

constexpr int pageTimeoutMs = 20000;

} // namespace

class CopyToNotesTest : public QObject {
    Q_OBJECT
public:
    explicit CopyToNotesTest(ShellApplication& app) : m_app(app) {}

private slots:
    void initTestCase();
    void withoutADocumentTheReaderIsAskedToSelect();
    void showPhaseLoadsTheNotesFile();
    void selectionBecomesTheLastLineAndTheNotesOpen_data();
    void selectionBecomesTheLastLineAndTheNotesOpen();
    void cleanupTestCase();

private:
    // Selects what the script names in the page and gives the selected text as the page has it.
    QString select(const QString& script);
    struct Seen {
        bool modal = false;
        QStringList lines;
    };
    // Runs the copy command; while the notes are open, notes what they show and closes them.
    Seen copyAndLookAtTheNotes();

    ShellApplication& m_app;
    std::unique_ptr<test::BookFixture> m_book;
    std::unique_ptr<Shell> m_shell;
    QString m_defaultNotes;
    const QByteArray m_oldNotes = "старая заметка\r\n";
};

void CopyToNotesTest::initTestCase()
{
    test::storeReaderName(QStringLiteral("Анна"));
    m_book = std::make_unique<test::BookFixture>(QStringLiteral("sample"));
}

void CopyToNotesTest::withoutADocumentTheReaderIsAskedToSelect()
{
    Shell shell(m_app, m_book->path()); // never shown: the page view holds no document
    QVERIFY(!shell.mainWindow().view().hasDocument());
    test::MessageBoxCatcher boxes;
    shell.commands().copySelectionToNotes();
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("Анна, выделите текст, который Вы хотите скопировать")});
    QVERIFY(!shell.notesWindow().isVisible());
    QVERIFY(shell.notesWindow().lines().isEmpty());
}

// A first start of the edition finds a notes file left at the default path by an earlier
// installation: it is registered, left as it is and shown.
void CopyToNotesTest::showPhaseLoadsTheNotesFile()
{
    const QString edition = QStringLiteral("kvq-sample-b41d6e");
    m_defaultNotes = platform::shellDataFolder() + QStringLiteral("/") + edition + QStringLiteral(".txt");
    QFile file(m_defaultNotes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(m_oldNotes);
    file.close();

    m_shell = std::make_unique<Shell>(m_app, m_book->path());
    QCOMPARE(m_shell->edition().id, edition);
    m_shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_shell->mainWindow()));
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->reading().bookmarkPage(), QStringLiteral("P1"), pageTimeoutMs);
    // The rendered start page is in the view once it carries the page's title.
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->mainWindow().view().page()->title(),
                              QStringLiteral("Оглавление — Чайная книжка"), pageTimeoutMs);

    QCOMPARE(m_shell->notesWindow().notesPath(), m_defaultNotes);
    QCOMPARE(m_shell->notesWindow().lines(), QStringList{QStringLiteral("старая заметка")});
    QCOMPARE(QSettings(platform::readerSettingsFile(), QSettings::IniFormat)
                 .value(edition + "/Memofile")
                 .toString(),
             m_defaultNotes);
    QCOMPARE(test::readFile(m_defaultNotes), m_oldNotes);
}

QString CopyToNotesTest::select(const QString& script)
{
    QString selected;
    bool done = false;
    m_shell->mainWindow().view().page()->runJavaScript(script, [&](const QVariant& result) {
        selected = result.toString();
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, pageTimeoutMs))
        qFatal("the page did not run the selection script");
    return selected;
}

CopyToNotesTest::Seen CopyToNotesTest::copyAndLookAtTheNotes()
{
    Seen seen;
    NotesWindow& notes = m_shell->notesWindow();
    QTimer look;
    look.setInterval(20);
    connect(&look, &QTimer::timeout, this, [&] {
        if (!notes.isVisible())
            return;
        look.stop();
        seen.modal = notes.windowModality() == Qt::ApplicationModal;
        seen.lines = notes.lines();
        notes.close(); // not by its button: nothing is saved
    });
    look.start();
    m_shell->commands().copySelectionToNotes(); // returns when the notes window has been closed
    return seen;
}

void CopyToNotesTest::selectionBecomesTheLastLineAndTheNotesOpen_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("a heading") << "var n = document.querySelector('h1');";
    QTest::newRow("two paragraphs")
        << "var n = document.createRange(); n.setStartBefore(document.querySelectorAll('p')[0]);"
           "n.setEndAfter(document.querySelectorAll('p')[1]);";
    QTest::newRow("nothing") << "var n = null;";
}

void CopyToNotesTest::selectionBecomesTheLastLineAndTheNotesOpen()
{
    QFETCH(QString, script);
    QVERIFY(m_shell);
    const QStringList before = m_shell->notesWindow().lines();
    const QString selected = select(script + QStringLiteral(R"(
        var s = window.getSelection();
        s.removeAllRanges();
        if (n instanceof Range) {
            s.addRange(n);
        } else if (n) {
            var r = document.createRange();
            r.selectNodeContents(n);
            s.addRange(r);
        }
        s.toString();)"));
    // The view has the selection once it has the same words (its line breaks are its own; a picture
    // in the selection is a placeholder character there, which is no text for the notes).
    auto viewText = [this] {
        return m_shell->mainWindow().view().selectedText().remove(QChar::ObjectReplacementCharacter);
    };
    QTRY_COMPARE_WITH_TIMEOUT(viewText().simplified(), selected.simplified(), pageTimeoutMs);
    QCOMPARE(selected.isEmpty(), QTest::currentDataTag() == QByteArray("nothing"));
    const QString inView = viewText();

    const Seen seen = copyAndLookAtTheNotes();
    QVERIFY2(seen.modal, "the notes open modally");

    QStringList added = NotesFile::linesOf(inView);
    if (added.isEmpty())
        added << QString(); // an empty selection still adds a line
    QCOMPARE(seen.lines, before + added);
    QVERIFY(!seen.lines.join(u'\n').contains(QChar::ObjectReplacementCharacter));
    QCOMPARE(added.size() > 1, QTest::currentDataTag() == QByteArray("two paragraphs"));
    QCOMPARE(m_shell->notesWindow().lines(), before + added); // kept for the rest of the run
    QCOMPARE(test::readFile(m_defaultNotes), m_oldNotes);     // and not saved by the copy
}

void CopyToNotesTest::cleanupTestCase()
{
    m_shell.reset();
}

int main(int argc, char** argv)
{
    test::ShellTestApplication shell(argc, argv, {.quitOnLastWindowClosed = true});
    CopyToNotesTest test(shell.app());
    return QTest::qExec(&test, argc, argv);
}

#include "CopyToNotesTest.moc"
