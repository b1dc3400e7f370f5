// Qt's own dialogs, menus and key names speak Russian in a book, as its own windows do: the file
// dialog that saves a page, the message boxes' buttons, the notes' context menu and the names of keys
// in shortcuts. (The print dialog is read in the printing test, beside its print system.) Each is
// opened as the book opens it, and every word it shows in Latin letters is a fault, but for names
// that stay as they are (key names, "PDF").

#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/widgets/MessageBox.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/NotesWindow.h"
#include "support/BookFixture.h"
#include "support/ShellTestApplication.h"
#include "support/ShownWords.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeySequence>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace kvq;

namespace {

// Reads the texts of the first modal window of `Kind` that opens, then closes it.
template <typename Kind> class ModalReader : public QObject {
public:
    explicit ModalReader(std::function<void(Kind&)> close)
    {
        connect(&m_timer, &QTimer::timeout, this, [this, close] {
            auto* window = qobject_cast<Kind*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible() || m_read)
                return;
            m_read = true;
            m_texts = test::shownTexts(*window);
            close(*window);
        });
        m_timer.start(50);
    }
    bool read() const { return m_read; }
    const QStringList& texts() const { return m_texts; }

private:
    bool m_read = false;
    QStringList m_texts;
    QTimer m_timer;
};

} // namespace

class QtTextsRussianTest : public QObject {
    Q_OBJECT
public:
    explicit QtTextsRussianTest(ShellApplication& app) : m_app(app) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void dialogsInRussian_data();
    void dialogsInRussian();
    void keyNamesInRussian();

private:
    ShellApplication& m_app;
    std::unique_ptr<test::BookFixture> m_book;
    std::unique_ptr<Shell> m_shell;
};

void QtTextsRussianTest::initTestCase()
{
    test::storeReaderName(QStringLiteral("Анна"));
    m_book = std::make_unique<test::BookFixture>(QStringLiteral("minimal"));
    m_shell = std::make_unique<Shell>(m_app, m_book->path());
    m_shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_shell->mainWindow()));
}

void QtTextsRussianTest::cleanupTestCase()
{
    m_shell.reset();
}

void QtTextsRussianTest::dialogsInRussian_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("expected"); // texts the dialog shows among others
    QTest::newRow("save-PDF file dialog")
        << "file" << QStringList{QStringLiteral("Сохранить страницу в PDF"), QStringLiteral("Сохранить")};
    QTest::newRow("a question's buttons")
        << "question" << QStringList{QStringLiteral("Да"), QStringLiteral("Нет")};
    QTest::newRow("a message's button") << "message" << QStringList{QStringLiteral("Сообщение")};
    QTest::newRow("the notes' context menu")
        << "notes menu"
        << QStringList{QStringLiteral("Копировать\tCtrl+C"), QStringLiteral("Выделить всё\tCtrl+A")};
}

void QtTextsRussianTest::dialogsInRussian()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, expected);
    QStringList texts;
    if (dialog == u"file") {
        ModalReader<QFileDialog> reader([](QFileDialog& d) { d.reject(); });
        m_shell->mainWindow().findChild<QAction*>(QStringLiteral("savepdf"))->trigger();
        QVERIFY(reader.read());
        texts = reader.texts();
    } else if (dialog == u"question" || dialog == u"message") {
        ModalReader<QMessageBox> reader([](QMessageBox& box) { box.done(0); });
        if (dialog == u"question")
            MessageBox::ask(&m_shell->mainWindow(), QStringLiteral("Вопрос"));
        else
            MessageBox::tell(&m_shell->mainWindow(), QStringLiteral("Сообщение"));
        QVERIFY(reader.read());
        texts = reader.texts();
    } else {
        // The menu the notes' text shows on a right click, with something selected.
        auto* notes = m_shell->notesWindow().findChild<QPlainTextEdit*>();
        QVERIFY(notes);
        notes->setPlainText(QStringLiteral("заметка"));
        notes->selectAll();
        std::unique_ptr<QMenu> menu(notes->createStandardContextMenu());
        texts = test::shownTexts(*menu);
    }
    for (const QString& text : expected)
        QVERIFY2(texts.contains(text),
                 qPrintable(QStringLiteral("«%1» not among: %2").arg(text, texts.join(u'|'))));
    const QStringList english = test::latinWords(texts, {});
    QVERIFY2(english.isEmpty(), qPrintable(english.join(u'\n')));
}

// Key names as menus and hints show them.
void QtTextsRussianTest::keyNamesInRussian()
{
    const std::pair<QKeySequence, QString> keys[] = {
        {QKeySequence(Qt::Key_Space), QStringLiteral("Пробел")},
        {QKeySequence(Qt::ALT | Qt::Key_Left), QStringLiteral("Alt+Влево")},
        {QKeySequence(Qt::Key_PageDown), QStringLiteral("PgDown")},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), QStringLiteral("Ctrl+Shift+F")},
    };
    for (const auto& [key, shown] : keys)
        QCOMPARE(key.toString(QKeySequence::NativeText), shown);
}

int main(int argc, char** argv)
{
    test::ShellTestApplication shell(argc, argv, {.shellFontFaces = true, .engineTranslations = true});
    QtTextsRussianTest test(shell.app());
    return QTest::qExec(&test, argc, argv);
}

#include "QtTextsRussianTest.moc"
