// Printing the shown page on a real print system: tests/support/with-cups.sh runs a CUPS server whose
// default printer writes each job as a PDF file; the test reads the printed text back from it. The
// reader chooses the printer, pages and copies in a Russian print dialog first. Saving the page as
// PDF goes through the same layout into a file the reader names in the file dialog.

#include "core/platform/ShellFolders.h"
#include "core/state/ReadingState.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/web/WebViewAdapter.h"
#include "shell/windows/MainWindow.h"
#include "support/BookFixture.h"
#include "support/ProgramRun.h"
#include "support/ShellTestApplication.h"
#include "support/ShownWords.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <memory>
#include <optional>

using namespace kvq;

namespace {

constexpr int jobTimeoutMs = 60000;

// Answers the print dialog when it opens, as a reader does: reads what it shows, sets what the case
// asks for, then prints or cancels.
class PrintDialogAnswer : public QObject {
public:
    explicit PrintDialogAnswer(std::function<void(QPrintDialog&)> choose = {}, bool print = true)
        : m_choose(std::move(choose)), m_print(print)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog || m_answered || !dialog->isVisible())
                return;
            m_answered = true;
            m_texts = test::shownTexts(*dialog);
            m_printer = dialog->printer()->printerName();
            if (m_choose)
                m_choose(*dialog);
            if (m_print)
                dialog->accept();
            else
                dialog->reject();
        });
        m_timer.start(50);
    }
    bool answered() const { return m_answered; }
    const QStringList& texts() const { return m_texts; }
    const QString& printer() const { return m_printer; }

private:
    std::function<void(QPrintDialog&)> m_choose;
    bool m_print;
    bool m_answered = false;
    QStringList m_texts;
    QString m_printer;
    QTimer m_timer;
};

} // namespace

class PagePrintTest : public QObject {
    Q_OBJECT
public:
    explicit PagePrintTest(ShellApplication& app) : m_app(app) {}

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void printsTheShownPageWithTheReadersName_data();
    void printsTheShownPageWithTheReadersName();
    void printsTheCopiesChosen();
    void cancelledDialogPrintsNothing();
    void savesTheShownPageAsPdf();
    void refusedJobGivesThePrintingError();
    // Last: it takes the printer away.
    void noDefaultPrinterGivesThePrintingError();

private:
    QAction* action(const char* name) const
    {
        return m_shell->mainWindow().findChild<QAction*>(QString::fromLatin1(name));
    }
    // The messages shown, each once (the catcher may see a closing box twice).
    QString shownOnce() const
    {
        QStringList texts = m_boxes->texts();
        texts.removeDuplicates();
        return texts.join(u'|');
    }
    QStringList printedFiles() const { return QDir(m_out).entryList({"*.pdf"}, QDir::Files); }
    // The text of the one job printed since the test began; empty when none arrived in time.
    std::optional<QString> printedText() const
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < jobTimeoutMs) {
            if (const QStringList files = printedFiles(); files.size() == 1) {
                if (std::optional<QString> text = test::pdfText(QDir(m_out).filePath(files.first())))
                    return text;
            }
            QTest::qWait(200);
        }
        return std::nullopt;
    }
    void printThePage(bool byShortcut)
    {
        if (byShortcut) {
            // From the page, as a reader presses it.
            auto* wb = m_shell->mainWindow().findChild<QWidget*>(QStringLiteral("wb"));
            m_shell->mainWindow().activateWindow();
            wb->setFocus();
            QTRY_VERIFY(wb->hasFocus() || (wb->focusProxy() && wb->focusProxy()->hasFocus()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        } else {
            action("printpage")->trigger();
        }
    }

    ShellApplication& m_app;
    QString m_out;
    std::unique_ptr<test::BookFixture> m_book;
    std::unique_ptr<Shell> m_shell;
    std::unique_ptr<test::MessageBoxCatcher> m_boxes;
};

void PagePrintTest::initTestCase()
{
    m_out = qEnvironmentVariable("KVQ_PRINT_OUT");
    if (m_out.isEmpty() || qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        QSKIP("needs the print system of tests/support/with-cups.sh");
    test::storeReaderName(QStringLiteral("Анна Печатная"));
    m_book = std::make_unique<test::BookFixture>(QStringLiteral("sample"));
    m_shell = std::make_unique<Shell>(m_app, m_book->path());
    m_shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_shell->mainWindow()));
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->reading().bookmarkPage(), QStringLiteral("P1"), 20000);
    // Rendered is not yet shown: the engine has the page once it knows its title.
    QWebEnginePage* page = m_shell->mainWindow().view().page();
    QTRY_VERIFY_WITH_TIMEOUT(page->title().contains(QStringLiteral("Чайная книжка")), 20000);
}

void PagePrintTest::init()
{
    for (const QString& file : printedFiles())
        QFile::remove(QDir(m_out).filePath(file));
    m_boxes = std::make_unique<test::MessageBoxCatcher>();
}

void PagePrintTest::cleanupTestCase()
{
    m_shell.reset();
}

void PagePrintTest::printsTheShownPageWithTheReadersName_data()
{
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("Ctrl+P") << true;
    QTest::newRow("page menu") << false;
}

void PagePrintTest::printsTheShownPageWithTheReadersName()
{
    QFETCH(bool, byShortcut);
    PrintDialogAnswer answer;
    printThePage(byShortcut);
    QVERIFY(answer.answered());
    // The dialog, in Russian, offers the default printer first.
    QCOMPARE(answer.printer(), QStringLiteral("PDF"));
    QVERIFY2(answer.texts().contains(QStringLiteral("Печать страницы")),
             qPrintable(answer.texts().join(u'|')));
    const QStringList english =
        test::latinWords(answer.texts(), {QStringLiteral("Generic"), QStringLiteral("Printer")});
    QVERIFY2(english.isEmpty(), qPrintable(english.join(u'\n')));
    const std::optional<QString> text = printedText();
    QVERIFY2(text, "no job was printed");
    // The start page's own words, in Cyrillic, and the reader's name the shell put in.
    for (const QString& shown :
         {QStringLiteral("Оглавление"), QStringLiteral("Откуда пришёл чай"), QStringLiteral("Анна Печатная")})
        QVERIFY2(text->contains(shown),
                 qPrintable(QStringLiteral("«%1» not printed in:\n%2").arg(shown, *text)));
    QVERIFY(m_boxes->texts().isEmpty());
}

// The copies the reader sets reach the printer: the job comes out with the page's text twice as
// often as a job of one copy.
void PagePrintTest::printsTheCopiesChosen()
{
    auto headings = [this](int copies) -> int {
        PrintDialogAnswer answer([copies](QPrintDialog& dialog) {
            if (auto* spin = dialog.findChild<QSpinBox*>(QStringLiteral("copies")))
                spin->setValue(copies);
        });
        printThePage(false);
        const std::optional<QString> text = printedText();
        for (const QString& file : printedFiles())
            QFile::remove(QDir(m_out).filePath(file));
        return answer.answered() && text ? int(text->count(QStringLiteral("Оглавление"))) : -1;
    };
    const int once = headings(1);
    QVERIFY(once > 0);
    QCOMPARE(headings(2), 2 * once);
    QVERIFY(m_boxes->texts().isEmpty());
}

void PagePrintTest::cancelledDialogPrintsNothing()
{
    PrintDialogAnswer answer({}, false);
    printThePage(false);
    QVERIFY(answer.answered());
    QTest::qWait(0);
    QVERIFY(printedFiles().isEmpty());
    QVERIFY(m_boxes->texts().isEmpty());
}

void PagePrintTest::savesTheShownPageAsPdf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("страница.pdf"));
    bool answered = false;
    int ticks = 0;
    QTimer chooser;
    // The dialog takes the file in its folder once its view of that folder has caught up; it is
    // given the file again now and then, not at every tick, which would start the view anew.
    connect(&chooser, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered) {
            ++ticks;
            return;
        }
        if (dialog->selectedFiles().value(0) != path) {
            if (ticks++ % 40 == 0) {
                // As a reader types it: the folder, then the name in the name box.
                dialog->setDirectory(dir.path());
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(QFileInfo(path).fileName());
            }
            return;
        }
        answered = true;
        static_cast<QDialog*>(dialog)->accept();
    });
    chooser.start(50);
    // The engine may show the whole file before it reports the save done; the test waits for the
    // report, so that its folder is not taken away from under the save.
    QSignalSpy written(m_shell->mainWindow().view().page(), &QWebEnginePage::pdfPrintingFinished);
    action("savepdf")->trigger();
    QVERIFY(answered);
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, jobTimeoutMs);
    QTest::qWait(0); // the shell's answer comes from the event loop
    std::optional<QString> text;
    QTRY_VERIFY2_WITH_TIMEOUT((text = test::pdfText(path)).has_value(),
                              qPrintable(m_boxes->texts().join(u'\n')), jobTimeoutMs);
    QVERIFY2(text->contains(QStringLiteral("Анна Печатная")), qPrintable(*text));
    QVERIFY(printedFiles().isEmpty()); // nothing went to the printer
    // The reader is told where the file is.
    QTRY_COMPARE(shownOnce(), QStringLiteral("Страница сохранена в файл ") + path);
}

void PagePrintTest::refusedJobGivesThePrintingError()
{
    QCOMPARE(test::runProgram("cupsreject", {"PDF"}).exitCode, 0);
    PrintDialogAnswer answer;
    printThePage(false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_boxes->texts().isEmpty(), 30000);
    QCOMPARE(test::runProgram("cupsaccept", {"PDF"}).exitCode, 0);
    QCOMPARE(shownOnce(), QStringLiteral("Ошибка в печати: принтер не принимает задания («PDF»)"));
    QVERIFY(printedFiles().isEmpty());
}

void PagePrintTest::noDefaultPrinterGivesThePrintingError()
{
    QCOMPARE(test::runProgram("lpadmin", {"-x", "PDF"}).exitCode, 0);
    printThePage(true);
    QTRY_VERIFY_WITH_TIMEOUT(!m_boxes->texts().isEmpty(), 30000);
    QCOMPARE(shownOnce(), QStringLiteral("Ошибка в печати: на компьютере не выбран принтер"));
    QCOMPARE(m_shell->reading().bookmarkPage(), QStringLiteral("P1")); // the page stays
}

int main(int argc, char** argv)
{
    test::ShellTestApplication shell(argc, argv, {.shellFontFaces = true, .engineTranslations = true});
    PagePrintTest test(shell.app());
    return QTest::qExec(&test, argc, argv);
}

#include "PagePrintTest.moc"
