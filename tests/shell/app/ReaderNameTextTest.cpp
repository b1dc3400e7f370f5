// The reader's name is text wherever it shows: in the labels, hints and messages of the shell and
// in the pages, whatever characters it holds. A running book with its real windows and page view.

#include "core/state/ReadingState.h"
#include "shell/app/BookCommands.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/web/WebViewAdapter.h"
#include "shell/windows/GreetingWindow.h"
#include "shell/windows/MainWindow.h"
#include "support/BookFixture.h"
#include "support/ShellTestApplication.h"
#include "support/ShownText.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>

using namespace kvq;

namespace {

constexpr int pageTimeoutMs = 20000;

// The start page holds the name in its title, in text, in a double-quoted and in a single-quoted
// attribute value; its body has three elements, which a name read as markup would change.
const QString startPage = QStringLiteral(
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
    "<title>Для <KvqUser></title></head><body>"
    "<p id=\"text\">Здравствуйте, <KvqUser>!</p>"
    "<input id=\"value\" value=\"<KvqUser>\">"
    "<a id=\"single\" title='<KvqUser>' href=\"p2\">далее</a>"
    "</body></html>");

// What the page shows of the name, one part to a line: the paragraph's text, the field's value,
// the link's title and the number of elements in the body.
const QString pageParts =
    QStringLiteral("[document.getElementById('text') ? document.getElementById('text').textContent : '-',"
                   " document.getElementById('value') ? document.getElementById('value').value : '-',"
                   " document.getElementById('single') ? document.getElementById('single').title : '-',"
                   " document.body.getElementsByTagName('*').length].join('\\n')");

} // namespace

class ReaderNameTextTest : public QObject {
    Q_OBJECT
public:
    explicit ReaderNameTextTest(ShellApplication& app) : m_app(app) {}

private slots:
    void initTestCase();
    void nameShowsAsTyped_data();
    void nameShowsAsTyped();

private:
    QString pageText(WebViewAdapter& view);

    ShellApplication& m_app;
    std::unique_ptr<test::EditionCopy> m_edition;
    std::unique_ptr<test::BookFixture> m_book;
};

void ReaderNameTextTest::initTestCase()
{
    m_edition = std::make_unique<test::EditionCopy>(QStringLiteral("minimal"));
    // A greeting of neither kind: its window shows just its text.
    m_edition->write(
        QStringLiteral("settings.ini"),
        QStringLiteral("[Ebook]\r\nMedia=1\r\nKindMedia=Текст\r\nMultText=Привет, <KvqUser>!\r\n"
                       "[Info]\r\nProektName=Книга для <KvqUser>\r\n"
                       "[Browser]\r\nLink=https://example.invalid/\r\nText=<KvqUser>, сайт\r\n"));
    m_edition->write(
        QStringLiteral("advblock.ini"),
        QStringLiteral("[Rebrand]\r\nZagolovok=<KvqUser>, привет\r\nString1=строка\r\n"
                       "String2=строка\r\nTextLink=ссылка\r\nBrandLink=https://example.invalid/\r\n"));
    m_edition->write(QStringLiteral("p1.html"), startPage);
    m_book = std::make_unique<test::BookFixture>(m_edition->path());
}

QString ReaderNameTextTest::pageText(WebViewAdapter& view)
{
    QString text;
    bool done = false;
    view.page()->runJavaScript(pageParts, [&](const QVariant& result) {
        text = result.toString();
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, pageTimeoutMs))
        return QStringLiteral("the page gave no answer");
    return text;
}

void ReaderNameTextTest::nameShowsAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quotes, a tag and an entity") << QStringLiteral("Аня \"im\"<b>&amp;");
    QTest::newRow("tags that would close the page's own") << QStringLiteral("</title></p><i>Ян");
    QTest::newRow("ampersand and apostrophe") << QStringLiteral("O'Brien & Co");
    QTest::newRow("the placeholder itself") << QStringLiteral("<KvqUser>");
    QTest::newRow("im in quotes, as a picture name stands") << QStringLiteral("\"im006\"");
}

void ReaderNameTextTest::nameShowsAsTyped()
{
    QFETCH(QString, name);
    test::storeReaderName(name);
    Shell shell(m_app, m_book->path());
    MainWindow& form = shell.mainWindow();

    {
        test::MessageBoxCatcher boxes; // before the show phase the view holds no document
        shell.commands().copySelectionToNotes();
        QCOMPARE(boxes.texts(),
                 QStringList{name + QStringLiteral(", выделите текст, который Вы хотите скопировать")});
    }

    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::pair<const char*, QString> labels[] = {
        {"proektname", QStringLiteral("Книга для ") + name},
        {"userlabel", name},
        {"rebr1", name + QStringLiteral(", привет")},
    };
    for (const auto& [control, expected] : labels) {
        const QLabel& label = *form.findChild<QLabel*>(QString::fromLatin1(control));
        // A text too long for its label is cut with "…" and stands whole in the label's hint.
        const QString shown = test::shownText(label);
        if (shown.endsWith(u'…') && !expected.endsWith(u'…')) {
            QVERIFY2(expected.startsWith(shown.chopped(1)), qPrintable(shown));
            QCOMPARE(test::shownText(label.toolTip()), expected);
        } else {
            QCOMPARE(shown, expected);
        }
    }
    QCOMPARE(test::shownText(form.findChild<QToolButton*>(QStringLiteral("webbut"))->toolTip()),
             name + QStringLiteral(", сайт"));

    shell.commands().openGreeting();
    QVERIFY(shell.greetingWindow().isVisible());
    QCOMPARE(test::shownText(*shell.greetingWindow().caption()), QStringLiteral("Привет, ") + name + u'!');
    shell.greetingWindow().close();

    // The page: its title, then the name in text and attributes, and the elements it has.
    WebViewAdapter& view = form.view();
    QTRY_COMPARE_WITH_TIMEOUT(view.page()->title(), QStringLiteral("Для ") + name, pageTimeoutMs);
    QCOMPARE(pageText(view),
             QStringList({QStringLiteral("Здравствуйте, ") + name + u'!', name, name, QStringLiteral("3")})
                 .join(u'\n'));
    form.close();
}

int main(int argc, char** argv)
{
    test::ShellTestApplication shell(argc, argv);
    ReaderNameTextTest test(shell.app());
    return QTest::qExec(&test, argc, argv);
}

#include "ReaderNameTextTest.moc"
