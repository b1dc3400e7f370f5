// Printing the notes on a real print system: tests/support/with-cups.sh runs a CUPS server whose
// default printer writes each job as a PDF file; the test reads the printed text back from it.

#include "core/platform/ErrorReporter.h"
#include "shell/platform/PlainTextPrinter.h"
#include "shell/windows/NotesWindow.h"
#include "support/BookFixture.h"
#include "support/ProgramRun.h"
#include "support/RecordingReporter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>

using namespace kvq;

namespace {

using kvq::test::RecordingReporter;

// Upper bound, in milliseconds, for printedText's polling; at 200 ms a poll that is up to about
// 300 looks at the output folder.
constexpr int jobTimeoutMs = 60000;

} // namespace

class NotesPrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void printsEveryLineWithItsLetters();
    void longNotesRunOnOverSeveralPages();
    void emptyNotesPrintAJobWithoutText();
    void refusedJobGivesThePrintingError();
    void noDefaultPrinterGivesThePrintingError();

private:
    // The text of the one job printed since the test began; empty when none arrived in time.
    std::optional<QString> printedText() const;
    // Gives bare file names, not paths, so each caller joins them with m_out before opening or
    // removing a file.
    QStringList printedFiles() const { return QDir(m_out).entryList({"*.pdf"}, QDir::Files); }
    // Adds the lines, shows the window and clicks the button named "printbut". It returns at once
    // and does not wait for the job to reach the output folder.
    void printNotes(const QStringList& lines);

    // Folder the default printer writes its PDF jobs into, taken from KVQ_PRINT_OUT.
    QString m_out;
    // Catches what the window hands to the default error handler; cleared in init so each test
    // sees only its own reports.
    RecordingReporter m_reporter;
    platform::PlainTextPrinter m_printer;
    // Made anew in init, so lines added by one test never reach the next.
    std::unique_ptr<NotesWindow> m_memo;
    // Recreated in init so texts() holds only the boxes this test opened.
    std::unique_ptr<test::MessageBoxCatcher> m_boxes;
};

void NotesPrintTest::initTestCase()
{
    m_out = qEnvironmentVariable("KVQ_PRINT_OUT");
    if (m_out.isEmpty() || qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        QSKIP("needs the print system of tests/support/with-cups.sh");
    // The refuse and no-printer tests act on the queue by the name PDF, so the server's default
    // must carry that name.
    QCOMPARE(test::runProgram("lpstat", {"-d"}).output.trimmed(),
             QStringLiteral("system default destination: PDF"));
}

void NotesPrintTest::init()
{
    // Clears earlier jobs so that printedText's wait for exactly one file can only end on this
    // test's job.
    for (const QString& file : printedFiles())
        QFile::remove(QDir(m_out).filePath(file));
    m_reporter.texts.clear();
    m_memo = std::make_unique<NotesWindow>(NotesWindow::Dependencies{m_reporter, m_printer});
    m_boxes = std::make_unique<test::MessageBoxCatcher>();
}

void NotesPrintTest::printNotes(const QStringList& lines)
{
    for (const QString& line : lines)
        m_memo->addLine(line);
    // On a mismatch QCOMPARE returns from printNotes, so nothing is printed from lines the window
    // did not keep.
    QCOMPARE(m_memo->lines(), lines);
    m_memo->show();
    QTest::mouseClick(m_memo->findChild<QToolButton*>("printbut"), Qt::LeftButton);
}

std::optional<QString> NotesPrintTest::printedText() const
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < jobTimeoutMs) {
        const QStringList files = printedFiles();
        // With two or more files the loop keeps waiting and ends in nullopt rather than read a
        // stray job.
        if (files.size() == 1) {
            // The driver may still be writing the file; a complete one reads.
            if (std::optional<QString> text = test::pdfText(QDir(m_out).filePath(files.first())))
                return text;
        }
        // qWait runs the event loop, so the window and the print system go on working between
        // polls.
        QTest::qWait(200);
    }
    return std::nullopt;
}

void NotesPrintTest::printsEveryLineWithItsLetters()
{
    const QStringList lines{"Заметки к главе «Виды чая»", "", "white tea — белый чай, ёЁ № 5", "конец"};
    printNotes(lines);

    const std::optional<QString> text = printedText();
    QVERIFY2(text, "no job was printed");
    // Each line is searched from the end of the previous match, so the lines must be printed in
    // their given order; the empty line is skipped because it would match at any position.
    qsizetype from = 0;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const qsizetype at = text->indexOf(line, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("«%1» not printed in order in:\n%2").arg(line, *text)));
        from = at + line.size();
    }
    QVERIFY(m_boxes->texts().isEmpty());
    // Printing leaves the window's lines as they were.
    QCOMPARE(m_memo->lines(), lines);
}

void NotesPrintTest::longNotesRunOnOverSeveralPages()
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("строка %1 заметок").arg(i);
    // Twelve copies of a 22-character phrase make one 264-character line.
    lines << QStringLiteral("очень длинная строка, ").repeated(12); // wraps at the page's edge
    lines << QStringLiteral("последняя строка");
    printNotes(lines);

    const std::optional<QString> text = printedText();
    QVERIFY2(text, "no job was printed");
    for (int i : {1, 75, 150})
        QVERIFY2(text->contains(QStringLiteral("строка %1 заметок").arg(i)), qPrintable(*text));
    QVERIFY(text->contains(QStringLiteral("последняя строка")));
    const test::ProgramRun info = test::runProgram("pdfinfo", {QDir(m_out).filePath(printedFiles().first())});
    // Accepts a page count whose first digit is 3 to 9; for example, "Pages: 2" fails.
    QVERIFY2(info.output.contains(QRegularExpression("Pages:\\s+[3-9]")), qPrintable(info.output));
}

void NotesPrintTest::emptyNotesPrintAJobWithoutText()
{
    printNotes({});
    const std::optional<QString> text = printedText();
    QVERIFY2(text, "empty notes still start and end a job");
    // With whitespace collapsed and form feeds removed, a job that has no text compares equal to
    // an empty string.
    QCOMPARE(text->simplified().remove(u'\f'), QString());
    QVERIFY(m_boxes->texts().isEmpty());
}

void NotesPrintTest::refusedJobGivesThePrintingError()
{
    // While rejecting, the PDF queue refuses new jobs. The boxes are read before cupsaccept so
    // that the queue is open again before any comparison can return.
    QCOMPARE(test::runProgram("cupsreject", {"PDF"}).exitCode, 0);
    printNotes({QStringLiteral("не напечатается")});
    const QStringList shown = m_boxes->texts();
    QCOMPARE(test::runProgram("cupsaccept", {"PDF"}).exitCode, 0);

    QCOMPARE(shown, QStringList{QStringLiteral("Ошибка в печати")});
    QCOMPARE(m_memo->lines(), QStringList{QStringLiteral("не напечатается")});
    // Allows a second for a job that got through anyway to show up in the folder.
    QTest::qWait(1000);
    QVERIFY(printedFiles().isEmpty());
    QVERIFY(m_reporter.texts.isEmpty()); // the printing error is its own message, not the default handler's
}

void NotesPrintTest::noDefaultPrinterGivesThePrintingError()
{
    // Deletes the PDF printer and never restores it. This is safe because Qt runs this slot last,
    // in declaration order.
    QCOMPARE(test::runProgram("lpadmin", {"-x", "PDF"}).exitCode, 0);
    printNotes({QStringLiteral("некуда печатать")});
    QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("Ошибка в печати")});
    QCOMPARE(m_memo->lines(), QStringList{QStringLiteral("некуда печатать")});
    // After the error the notes window stays open.
    QVERIFY(m_memo->isVisible());
}

QTEST_MAIN(NotesPrintTest)
#include "NotesPrintTest.moc"
