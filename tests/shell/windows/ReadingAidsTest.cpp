// Reading as in any book viewer, in the running shell with the real engine: back and forward
// through book pages and a web page, finding a word, the zoom an edition keeps across a restart, a
// page's command link, and the engine's own texts in Russian.

#include "shell/web/ReadingAids.h"

#include "core/platform/ShellFolders.h"
#include "core/state/Edition.h"
#include "core/state/ReadingState.h"
#include "core/viewer/HistoryNavigator.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/web/FindBar.h"
#include "shell/web/WebViewAdapter.h"
#include "shell/windows/GreetingWindow.h"
#include "shell/windows/MainWindow.h"
#include "support/BookFixture.h"
#include "support/LoopbackWebServer.h"
#include "support/PagePress.h"
#include "support/ShellTestApplication.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineView>
#include <QWheelEvent>
#include <memory>
#include <optional>

using namespace kvq;

namespace {

constexpr int timeoutMs = 20000;

// The web page a link reaches, long enough to scroll.
QByteArray webPage(const QByteArray&)
{
    return "<html><body><p id=\"web\">Энциклопедия</p><div style=\"height:4000px\"></div></body></html>";
}

// A loopback port nobody answers on.
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QString page(const QString& title, const QString& body)
{
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=windows-1251\"><title>%1</title></head><body>%2</body></html>")
        .arg(title, body);
}

} // namespace

class ReadingAidsTest : public QObject {
    Q_OBJECT
public:
    explicit ReadingAidsTest(ShellApplication& app) : m_app(app) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void backAndForwardThroughPagesAndAWebPage();
    void keysReachTheWebPageAStepShows();
    void backspaceInATextFieldDeletesAndStaysOnThePage();
    void pageMenuShowsItsKeysAndTheZoom();
    void pageMenuCopiesTheSelection();
    void findFoldsLetterCaseAndTheDotsOfYo_data();
    void findFoldsLetterCaseAndTheDotsOfYo();
    void pageCommandLinkOpensTheGreeting();
    void engineSpeaksRussian();
    // Last: it restarts the book.
    void zoomIsKeptForTheEditionAcrossARestart();

private:
    void start();
    MainWindow& window() const { return m_shell->mainWindow(); }
    WebViewAdapter& view() const { return window().view(); }
    QWebEngineView* engineView() const { return window().findChild<QWebEngineView*>(QStringLiteral("wb")); }
    QWidget* surface() const { return engineView()->focusProxy(); }
    ReadingAids& aids() const { return window().readingAids(); }

    // The answer may come after the wait has given up, or only as the page goes (with nothing): it
    // goes where it can do no harm then.
    QVariant js(const QString& script)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        view().page()->runJavaScript(script, [result](const QVariant& value) { *result = value; });
        (void)QTest::qWaitFor([&result] { return result->has_value(); }, timeoutMs);
        return result->value_or(QVariant());
    }
    bool shows(const QString& id, int withinMs = timeoutMs)
    {
        return QTest::qWaitFor(
            [&] { return js(QStringLiteral("document.getElementById('%1') !== null").arg(id)).toBool(); },
            withinMs);
    }
    void click(const QString& id)
    {
        js(QStringLiteral("document.getElementById('%1').click(); true").arg(id));
    }
    // A reader's click: what leaves the book for the web needs one.
    bool press(const QString& id, const std::function<bool()>& done)
    {
        return test::pressElement(
            *engineView(), [this](const QString& script) { return js(script); }, id, done);
    }
    // A key as the reader presses it with the page focused.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        window().activateWindow();
        engineView()->setFocus();
        QTRY_VERIFY(surface()->hasFocus());
        QTest::keyClick(surface(), key, modifiers);
    }
    int scrollY() { return js(QStringLiteral("Math.round(window.scrollY)")).toInt(); }
    // The page's zoom in per cent, as the page itself sees it.
    int pageZoom() { return qRound(js(QStringLiteral("window.devicePixelRatio")).toReal() * 100); }
    // A page of the book by a link to it, once loaded.
    bool showPage(const QString& name, const QString& id)
    {
        QSignalSpy loaded(view().page(), &QWebEnginePage::loadFinished);
        view().navigate(QStringLiteral("about:blank") + name);
        return loaded.wait(timeoutMs) && shows(id);
    }
    QString here() const
    {
        const auto* entry = aids().history().history().current();
        return entry ? entry->address : QString();
    }

    ShellApplication& m_app;
    std::unique_ptr<test::LoopbackWebServer> m_web;
    std::unique_ptr<test::EditionCopy> m_edition;
    std::unique_ptr<test::BookFixture> m_book;
    std::unique_ptr<Shell> m_shell;
    quint16 m_closedPort = 0;
};

void ReadingAidsTest::initTestCase()
{
    test::storeReaderName(QStringLiteral("Анна"));
    m_web = std::make_unique<test::LoopbackWebServer>(webPage);
    m_closedPort = closedPort();
    QVERIFY(m_closedPort != 0);
    m_edition = std::make_unique<test::EditionCopy>(QStringLiteral("sample"));
    m_edition->write(QStringLiteral("p1.html"),
                     page(QStringLiteral("Первая"),
                          QStringLiteral("<p id=\"one\">Первая страница для <KvqUser></p><img src=\"im000\">"
                                         "<div style=\"height:5000px\"></div>"
                                         "<p id=\"low\"><a id=\"to2\" href=\"p2\">дальше</a></p>"
                                         "<div style=\"height:2000px\"></div>")));
    m_edition->write(QStringLiteral("p2.html"),
                     page(QStringLiteral("Вторая"),
                          QStringLiteral("<p id=\"two\">Ёлка и елка, ЕЛКА, ёлочка, Ёжик и ежик.</p>"
                                         "<input id=\"field\" value=\"ab\">"
                                         "<a id=\"toweb\" href=\"%1/wiki\">энциклопедия</a> "
                                         "<a id=\"greeting\" href=\"kvq_mult\">приветствие</a> "
                                         "<a id=\"nowhere\" href=\"http://127.0.0.1:%2/\">нет сайта</a>")
                              .arg(m_web->base())
                              .arg(m_closedPort)));
    m_book = std::make_unique<test::BookFixture>(m_edition->path());
    start();
}

void ReadingAidsTest::start()
{
    m_shell = std::make_unique<Shell>(m_app, m_book->path());
    m_shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
    QVERIFY(shows(QStringLiteral("one")));
}

void ReadingAidsTest::cleanupTestCase()
{
    m_shell.reset();
}

void ReadingAidsTest::backAndForwardThroughPagesAndAWebPage()
{
    auto* menu = window().findChild<QMenu*>(QStringLiteral("PopupMenu2"));
    QAction* backItem = window().findChild<QAction*>(QStringLiteral("pageBack"));
    QAction* forwardItem = window().findChild<QAction*>(QStringLiteral("pageForward"));
    // At the top of the page menu, the page's own entries after them as they were.
    QCOMPARE(menu->actions().at(0), backItem);
    QCOMPARE(menu->actions().at(1), forwardItem);
    QCOMPARE(backItem->text(), QStringLiteral("Назад"));
    QCOMPARE(forwardItem->text(), QStringLiteral("Вперёд"));
    QCOMPARE(menu->actions().at(4)->objectName(), QStringLiteral("N4"));
    QCOMPARE(menu->actions().at(6)->objectName(), QStringLiteral("N6"));
    QVERIFY(!backItem->isEnabled());
    QVERIFY(!forwardItem->isEnabled());

    // The reader scrolls down to the link, once the picture above it has its height, and follows it.
    QTRY_VERIFY_WITH_TIMEOUT(js(QStringLiteral("document.readyState === 'complete'")).toBool(), timeoutMs);
    js(QStringLiteral("document.getElementById('low').scrollIntoView(); true"));
    QTRY_VERIFY_WITH_TIMEOUT(scrollY() > 4000, timeoutMs);
    const int left = scrollY();
    click(QStringLiteral("to2"));
    QVERIFY(shows(QStringLiteral("two")));
    QVERIFY(backItem->isEnabled());
    QVERIFY(!forwardItem->isEnabled());

    // Alt+Left: the first page again, rendered as a link renders it, where the reader left it.
    key(Qt::Key_Left, Qt::AltModifier);
    QVERIFY(shows(QStringLiteral("one")));
    QCOMPARE(js(QStringLiteral("document.getElementById('one').textContent")).toString(),
             QStringLiteral("Первая страница для Анна"));
    QTRY_COMPARE_WITH_TIMEOUT(
        js(QStringLiteral("Array.from(document.images).every(i => i.complete && i.naturalWidth > 0)"))
            .toBool(),
        true, timeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(scrollY(), left, timeoutMs);
    QCOMPARE(m_shell->reading().bookmarkPage(), QStringLiteral("P1"));
    QVERIFY(!backItem->isEnabled());
    QVERIFY(forwardItem->isEnabled());

    // Alt+Right, then a web link: the web page replaces the book page.
    key(Qt::Key_Right, Qt::AltModifier);
    QVERIFY(shows(QStringLiteral("two")));
    QVERIFY(press(QStringLiteral("toweb"), [this] { return shows(QStringLiteral("web"), 500); }));
    js(QStringLiteral("window.scrollTo(0, 1200); true"));
    QTRY_COMPARE_WITH_TIMEOUT(scrollY(), 1200, timeoutMs);

    // "Назад" in the page menu: the book page; the mouse's forward button: the web page, scrolled
    // as it was; Backspace outside a text field: the book page again.
    backItem->trigger();
    QVERIFY(shows(QStringLiteral("two")));
    QCOMPARE(here(), QStringLiteral("p2"));
    QTest::mouseClick(surface(), Qt::ForwardButton, {}, QPoint(200, 200));
    QVERIFY(shows(QStringLiteral("web")));
    QTRY_COMPARE_WITH_TIMEOUT(scrollY(), 1200, timeoutMs);
    key(Qt::Key_Backspace);
    QVERIFY(shows(QStringLiteral("two")));
    // The mouse's back button: the first page.
    QTest::mouseClick(surface(), Qt::BackButton, {}, QPoint(200, 200));
    QVERIFY(shows(QStringLiteral("one")));
    QCOMPARE(here().toUpper(), QStringLiteral("P1")); // the start page, named by the start address
}

// Alt+Right onto a web page, then Backspace: back on the book page, with no click into the web page
// first. The keys go where the window's focus is, as a reader's do.
void ReadingAidsTest::keysReachTheWebPageAStepShows()
{
    QVERIFY(showPage(QStringLiteral("p2"), QStringLiteral("two")));
    QVERIFY(press(QStringLiteral("toweb"), [this] { return shows(QStringLiteral("web"), 500); }));
    key(Qt::Key_Left, Qt::AltModifier);
    QVERIFY(shows(QStringLiteral("two")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::AltModifier);
    QVERIFY(shows(QStringLiteral("web")));
    QTRY_VERIFY_WITH_TIMEOUT(surface() && surface()->hasFocus(), timeoutMs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QVERIFY(shows(QStringLiteral("two")));
    QCOMPARE(here(), QStringLiteral("p2"));
}

void ReadingAidsTest::backspaceInATextFieldDeletesAndStaysOnThePage()
{
    QVERIFY(showPage(QStringLiteral("p2"), QStringLiteral("two")));
    QVERIFY(aids().canGoBack());
    // The focus into the page, where Tab takes it to the field. Keys reach the page by another way
    // than scripts do: the field is taken as focused once the page says so.
    key(Qt::Key_Tab);
    QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("document.activeElement.id")).toString(),
                              QStringLiteral("field"), timeoutMs);
    js(QStringLiteral("document.getElementById('field').setSelectionRange(2, 2); true"));
    QTest::keyClick(surface(), Qt::Key_Backspace);
    QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("document.getElementById('field').value")).toString(),
                              QStringLiteral("a"), timeoutMs);
    // The question whether the key types was put to the page before this script: it has its answer.
    js(QStringLiteral("true"));
    QCOMPARE(here(), QStringLiteral("p2"));
    QVERIFY(shows(QStringLiteral("field")));
}

void ReadingAidsTest::findFoldsLetterCaseAndTheDotsOfYo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("е finds е and ё in any case") << QStringLiteral("елка") << 3;
    QTest::newRow("ё finds е too") << QStringLiteral("ёлка") << 3;
    QTest::newRow("capitals") << QStringLiteral("ЁЖИК") << 2;
    QTest::newRow("part of a word") << QStringLiteral("ел") << 4;
    QTest::newRow("no such word") << QStringLiteral("самовар") << 0;
}

void ReadingAidsTest::findFoldsLetterCaseAndTheDotsOfYo()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QVERIFY(showPage(QStringLiteral("p2"), QStringLiteral("two")));
    auto* bar = window().findChild<FindBar*>(QStringLiteral("findBar"));
    auto* field = window().findChild<QLineEdit*>(QStringLiteral("findField"));
    QVERIFY(bar && field);

    key(Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(bar->isVisible());
    QTRY_VERIFY(field->hasFocus());
    // Over the bottom of the page area, its whole width.
    QCOMPARE(bar->parentWidget(), engineView()->parentWidget());
    QCOMPARE(bar->geometry().bottom(), engineView()->geometry().bottom());
    QCOMPARE(bar->geometry().left(), engineView()->geometry().left());
    QCOMPARE(bar->width(), engineView()->width());

    field->setText(text); // as typed: QTest types Latin letters only
    if (count == 0) {
        QTRY_COMPARE_WITH_TIMEOUT(bar->countText(), QStringLiteral("Не найдено"), timeoutMs);
    } else {
        const QString total = QString::number(count);
        QTRY_COMPARE_WITH_TIMEOUT(bar->countText(), QStringLiteral("1 из ") + total, timeoutMs);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(bar->countText(),
                                  (count > 1 ? QStringLiteral("2 из ") : QStringLiteral("1 из ")) + total,
                                  timeoutMs);
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(bar->countText(), QStringLiteral("1 из ") + total, timeoutMs);
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier); // from the first back to the last
        QTRY_COMPARE_WITH_TIMEOUT(bar->countText(), total + QStringLiteral(" из ") + total, timeoutMs);
    }

    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    field->clear();
}

void ReadingAidsTest::pageCommandLinkOpensTheGreeting()
{
    QVERIFY(showPage(QStringLiteral("p2"), QStringLiteral("two")));
    js(QStringLiteral("document.documentElement.dataset.mark = 'same'; true"));
    GreetingWindow& greeting = m_shell->greetingWindow();
    QVERIFY(!greeting.isVisible());
    test::MessageBoxCatcher boxes;

    click(QStringLiteral("greeting"));
    QTRY_VERIFY_WITH_TIMEOUT(greeting.isVisible(), timeoutMs);
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    // The page stays as it was.
    QCOMPARE(js(QStringLiteral("document.documentElement.dataset.mark")).toString(), QStringLiteral("same"));
    greeting.stopGreeting();
    greeting.hide();
}

// Each entry of the page menu shows its key; the zoom's entry shows the zoom, as it changes.
void ReadingAidsTest::pageMenuShowsItsKeysAndTheZoom()
{
    const std::pair<const char*, QString> entries[] = {
        {"pagecopy", QStringLiteral("Копировать\tCtrl+C")},
        {"findinpage", QStringLiteral("Найти на странице…\tCtrl+F")},
        {"searchbook", QStringLiteral("Поиск по книге\tCtrl+Shift+F")},
        {"zoomin", QStringLiteral("Крупнее\tCtrl++")},
        {"zoomout", QStringLiteral("Мельче\tCtrl+-")},
        {"zoomreset", QStringLiteral("Обычный размер\tCtrl+0")},
        {"printpage", QStringLiteral("Печать страницы…\tCtrl+P")},
    };
    for (const auto& [name, shown] : entries) {
        const QAction* action = window().findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY2(action, name);
        QCOMPARE(action->text() + u'\t' + action->shortcut().toString(QKeySequence::NativeText), shown);
    }
    auto* zoom = window().findChild<QMenu*>(QStringLiteral("zoommenu"));
    QVERIFY(zoom);
    key(Qt::Key_0, Qt::ControlModifier);
    QTRY_COMPARE(zoom->title(), QStringLiteral("Масштаб: 100 %"));
    key(Qt::Key_Plus, Qt::ControlModifier);
    QTRY_COMPARE(zoom->title(), QStringLiteral("Масштаб: 110 %"));
    QTRY_COMPARE_WITH_TIMEOUT(pageZoom(), 110, timeoutMs);
    window().findChild<QAction*>(QStringLiteral("zoomreset"))->trigger();
    QTRY_COMPARE(zoom->title(), QStringLiteral("Масштаб: 100 %"));
    // Find in the page from the menu opens the find bar.
    window().findChild<QAction*>(QStringLiteral("findinpage"))->trigger();
    QTRY_VERIFY(aids().findBar().isVisible());
    aids().findBar().close();
}

// "Копировать" is offered with text selected, and puts that text on the clipboard.
void ReadingAidsTest::pageMenuCopiesTheSelection()
{
    QVERIFY(showPage(QStringLiteral("p2"), QStringLiteral("two")));
    auto* menu = window().findChild<QMenu*>(QStringLiteral("PopupMenu2"));
    QAction* copy = window().findChild<QAction*>(QStringLiteral("pagecopy"));
    const QString selectTwo =
        QStringLiteral("window.getSelection().selectAllChildren(document.getElementById('two')); true");
    js(selectTwo);
    QTRY_VERIFY_WITH_TIMEOUT(!view().selectedText().isEmpty(), timeoutMs);
    view().page()->triggerAction(QWebEnginePage::Unselect);
    QTRY_VERIFY_WITH_TIMEOUT(view().selectedText().isEmpty(), timeoutMs);
    menu->popup(window().mapToGlobal(QPoint(300, 300)));
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!copy->isEnabled());
    menu->hide();

    js(selectTwo);
    QTRY_VERIFY_WITH_TIMEOUT(!view().selectedText().isEmpty(), timeoutMs);
    QApplication::clipboard()->clear();
    menu->popup(window().mapToGlobal(QPoint(300, 300)));
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(copy->isEnabled());
    copy->trigger();
    menu->hide();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(),
                              QStringLiteral("Ёлка и елка, ЕЛКА, ёлочка, Ёжик и ежик."), timeoutMs);
}

void ReadingAidsTest::engineSpeaksRussian()
{
    // Web pages are asked for in Russian.
    QVERIFY(showPage(QStringLiteral("p2"), QStringLiteral("two")));
    QVERIFY(press(QStringLiteral("toweb"), [this] { return shows(QStringLiteral("web"), 500); }));
    QVERIFY(!m_web->languages.isEmpty());
    QVERIFY2(m_web->languages.last().startsWith(QStringLiteral("ru")), qPrintable(m_web->languages.last()));

    // A site that cannot be reached: the engine's own page, in Russian, with no network.
    QVERIFY(showPage(QStringLiteral("p2"), QStringLiteral("two")));
    QVERIFY(press(QStringLiteral("nowhere"), [this] {
        return js(QStringLiteral("document.documentElement.lang")).toString() == u"ru";
    }));
    const QString text = js(QStringLiteral("document.body.innerText")).toString();
    QVERIFY2(text.contains(QStringLiteral("Не удается получить доступ к сайту")), qPrintable(text));

    // The engine's own menu entries.
    QCOMPARE(view().page()->action(QWebEnginePage::Back)->text(), QStringLiteral("Назад"));
    QCOMPARE(view().page()->action(QWebEnginePage::Copy)->text(), QStringLiteral("Копировать"));
    QCOMPARE(view().page()->action(QWebEnginePage::SelectAll)->text(), QStringLiteral("Выделить всё"));

    // Qt's own texts: a text box's menu (the notes'), key names in menus, a file dialog's buttons.
    QPlainTextEdit box;
    box.setPlainText(QStringLiteral("заметка"));
    box.selectAll();
    const std::unique_ptr<QMenu> boxMenu(box.createStandardContextMenu());
    QStringList entries;
    for (const QAction* action : boxMenu->actions()) {
        if (!action->isSeparator())
            entries << action->text().remove(u'&').section(u'\t', 0, 0);
    }
    for (const char* expected : {"Копировать", "Вставить", "Выделить всё"})
        QVERIFY2(entries.contains(QString::fromUtf8(expected)), qPrintable(entries.join(u'|')));
    QVERIFY2(QKeySequence(Qt::ALT | Qt::Key_Left).toString(QKeySequence::NativeText).contains(u"Влево"),
             qPrintable(QKeySequence(Qt::ALT | Qt::Key_Left).toString(QKeySequence::NativeText)));
    QFileDialog dialog(nullptr, QStringLiteral("Сохранить страницу в PDF"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList buttons;
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        buttons << button->text().remove(u'&');
    QVERIFY2(buttons.contains(QStringLiteral("Сохранить")) && buttons.contains(QStringLiteral("Отмена")),
             qPrintable(buttons.join(u'|')));

    // And back to the book from the engine's page.
    aids().back();
    QVERIFY(shows(QStringLiteral("two")));
}

void ReadingAidsTest::zoomIsKeptForTheEditionAcrossARestart()
{
    const QString key = m_shell->edition().id + QStringLiteral("/Zoom");
    auto stored = [&] { return QSettings(platform::readerSettingsFile(), QSettings::IniFormat).value(key); };
    QCOMPARE(pageZoom(), 100);

    this->key(Qt::Key_Plus, Qt::ControlModifier);
    this->key(Qt::Key_Equal, Qt::ControlModifier); // the same key without Shift
    QTRY_COMPARE_WITH_TIMEOUT(pageZoom(), 125, timeoutMs);
    QCOMPARE(stored().toString(), QStringLiteral("125"));
    // Ctrl with the wheel, one notch towards the reader: a step down.
    QWheelEvent wheel(QPointF(200, 200), surface()->mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface(), &wheel);
    QTRY_COMPARE_WITH_TIMEOUT(pageZoom(), 110, timeoutMs);
    QCOMPARE(stored().toString(), QStringLiteral("110"));

    // Another page keeps the zoom.
    QVERIFY(showPage(QStringLiteral("p2"), QStringLiteral("two")));
    QCOMPARE(pageZoom(), 110);

    // The next start of the book opens at that zoom.
    m_shell.reset();
    start();
    QTRY_COMPARE_WITH_TIMEOUT(pageZoom(), 110, timeoutMs);

    // Down to the smallest and no further; Ctrl+0 is the normal size again.
    for (int press = 0; press < 8; ++press)
        this->key(Qt::Key_Minus, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(pageZoom(), 50, timeoutMs);
    QCOMPARE(stored().toString(), QStringLiteral("50"));
    this->key(Qt::Key_0, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(pageZoom(), 100, timeoutMs);
    QCOMPARE(stored().toString(), QStringLiteral("100"));
}

int main(int argc, char** argv)
{
    test::ShellTestApplication shell(argc, argv, {.engineTranslations = true});
    ReadingAidsTest test(shell.app());
    return QTest::qExec(&test, argc, argv);
}

#include "ReadingAidsTest.moc"
