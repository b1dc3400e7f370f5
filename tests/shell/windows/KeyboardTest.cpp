// A book used from the keyboard alone, in the running shell with the real engine: Tab and Shift+Tab
// round the main window's controls and into the page, F6 between the page and the controls, Enter
// and Space on the focused control, Tab through every side window and Escape out of them; and the
// focus ring, on the screen only after the keyboard moved the focus.

#include "core/state/ReadingState.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/PageFocusSwitch.h"
#include "shell/windows/AuthorWindow.h"
#include "shell/windows/GreetingWindow.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/NotesWindow.h"
#include "shell/windows/ReaderNameDialog.h"
#include "support/BookFixture.h"
#include "support/ShellTestApplication.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWindow>
#include <functional>
#include <memory>

using namespace kvq;

namespace {

constexpr int timeoutMs = 20000;
const QString Page = QStringLiteral("<page>");

// Presses a key as the reader does: at the window that has the keyboard.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* window = QGuiApplication::focusWindow();
    QVERIFY2(window, "no window has the keyboard");
    QTest::keyClick(window, static_cast<Qt::Key>(key), modifiers);
}

// What has the keyboard, by the control's name; anything inside the page counts as the page.
QString focusedName(const QWidget* page)
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return {};
    if (page && (focused == page || page->isAncestorOf(focused)))
        return Page;
    return focused->objectName();
}

// The control as the screen shows it, read back from the X server.
// What the control draws, its ring included. The window is drawn through the page view's OpenGL
// surface, which reaches the X server at the next frame, so the server's copy may lag behind.
QImage painted(QWidget* control)
{
    return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
public:
    explicit KeyboardTest(ShellApplication& app) : m_app(app) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void pageHasTheKeyboardWhenTheBookOpens();
    void noRingWithoutTheKeyboard_data();
    void noRingWithoutTheKeyboard();
    void tabGoesRoundTheControlsAndIntoThePage_data();
    void tabGoesRoundTheControlsAndIntoThePage();
    void f6GoesBetweenThePageAndTheControls();
    void f6FindsAControlBeforeAnyWasUsed();
    void enterAndSpacePressTheFocusedControl_data();
    void enterAndSpacePressTheFocusedControl();
    void tabReachesEveryControlOfASideWindow_data();
    void tabReachesEveryControlOfASideWindow();
    void escapeClosesTheAuthorWindowAndTheGreeting_data();
    void escapeClosesTheAuthorWindowAndTheGreeting();

private:
    MainWindow& form() const { return m_shell->mainWindow(); }
    QWidget* page() const { return form().findChild<QWebEngineView*>(QStringLiteral("wb")); }
    template <typename T = QWidget> T* control(const QString& name) const
    {
        T* found = form().findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    // The controls of the main window the keyboard reaches.
    QList<QWidget*> focusableControls() const
    {
        QList<QWidget*> found;
        for (QWidget* w : form().findChildren<QWidget*>()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && w != page() &&
                !page()->isAncestorOf(w))
                found << w;
        }
        return found;
    }
    // Puts the keyboard on a control of the main window as F6 and Tab would.
    void focusByKeyboard(const QString& name)
    {
        control(name)->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focusedName(page()), name);
    }
    // Runs `inside` once the window is shown, from within its showing (which may not return before
    // the window closes), and then closes what is still open.
    void whileShown(QWidget& window, const std::function<void()>& open, const std::function<void()>& inside)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (ran || !window.isVisible() || QGuiApplication::focusWindow() != window.windowHandle())
                return;
            ran = true;
            inside();
            window.hide();
        });
        poll.start();
        open();
        QTRY_VERIFY_WITH_TIMEOUT(ran, timeoutMs);
        QTRY_VERIFY(!window.isVisible());
    }

    ShellApplication& m_app;
    std::unique_ptr<test::BookFixture> m_book;
    std::unique_ptr<Shell> m_shell;
};

void KeyboardTest::initTestCase()
{
    test::storeReaderName(QStringLiteral("Анна"));
    m_book = std::make_unique<test::BookFixture>(QStringLiteral("sample"));
    m_shell = std::make_unique<Shell>(m_app, m_book->path());
    m_shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->reading().bookmarkPage(), QStringLiteral("P1"), timeoutMs);
}

void KeyboardTest::cleanupTestCase()
{
    m_shell.reset();
}

void KeyboardTest::init()
{
    // Each case starts with the book's window active and the mouse away from its controls.
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    QTest::mouseMove(page(), page()->rect().center());
}

// The page keeps the keys it had before any control took them: scrolling, find, back and forward.
void KeyboardTest::pageHasTheKeyboardWhenTheBookOpens()
{
    QCOMPARE(focusedName(page()), Page);
}

void KeyboardTest::noRingWithoutTheKeyboard_data()
{
    QTest::addColumn<QString>("clicked"); // a control of the left bar the mouse presses first, or none
    QTest::newRow("at the start") << QString();
    QTest::newRow("after a click on the author button") << QStringLiteral("authorbut");
    QTest::newRow("after a click on the left panel's toggle") << QStringLiteral("leftpanel2");
    QTest::newRow("after a click on the reader's name") << QStringLiteral("userlabel");
}

// Compared pixel for pixel with the same controls when nothing has the keyboard at all.
void KeyboardTest::noRingWithoutTheKeyboard()
{
    QFETCH(QString, clicked);
    if (clicked == u"authorbut") {
        whileShown(
            m_shell->authorWindow(), [&] { QTest::mouseClick(control(clicked), Qt::LeftButton); }, [] {});
    } else if (clicked == u"userlabel") {
        whileShown(
            m_shell->nameDialog(), [&] { QTest::mouseClick(control(clicked), Qt::LeftButton); }, [] {});
    } else if (!clicked.isEmpty()) {
        QTest::mouseClick(control(clicked), Qt::LeftButton); // the panel folds ...
        QTest::mouseClick(control(clicked), Qt::LeftButton); // ... and opens again
    }
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    QTest::mouseMove(page(), page()->rect().center());

    const QList<QWidget*> controls = focusableControls();
    QVERIFY(controls.size() > 10);
    QList<QImage> shown;
    for (QWidget* c : controls)
        shown << painted(c);
    QCOMPARE(focusedName(page()), Page);

    QWidget* focused = QApplication::focusWidget();
    focused->clearFocus();
    for (qsizetype i = 0; i < controls.size(); ++i)
        QVERIFY2(painted(controls[i]) == shown[i], qPrintable(controls[i]->objectName()));
    focused->setFocus(Qt::MouseFocusReason);

    // The check sees a ring: one given by the keyboard is on the screen, and a mouse press takes it
    // away again.
    QWidget* notes = control(QStringLiteral("memobut"));
    const QImage plain = painted(notes);
    focusByKeyboard(notes->objectName());
    QVERIFY(painted(notes) != plain);
    QTest::mouseClick(control(QStringLiteral("leftpanel")), Qt::LeftButton, {}, QPoint(30, 470));
    QCOMPARE(focusedName(page()), notes->objectName());
    QCOMPARE(painted(notes), plain);
    focused->setFocus(Qt::MouseFocusReason);
}

void KeyboardTest::tabGoesRoundTheControlsAndIntoThePage_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("visited"); // from the author button on, until the page has the keyboard
    QTest::newRow("Tab") << int(Qt::Key_Tab) << QStringList{"mult",   "memobut",    "wordbut", "excelbut",
                                                            "webbut", "leftpanel2", Page};
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab)
                               << QStringList{"userlabel", "logoimage", "rebr4",  "nizbut",
                                              "topbut",    "closebut",  "minbut", Page};
}

void KeyboardTest::tabGoesRoundTheControlsAndIntoThePage()
{
    QFETCH(int, key);
    QFETCH(QStringList, visited);
    focusByKeyboard(QStringLiteral("authorbut"));
    QStringList seen;
    while (seen.size() < visited.size() + 5 && (seen.isEmpty() || seen.last() != Page)) {
        press(key);
        seen << focusedName(page());
    }
    QCOMPARE(seen, visited);

    // The left bar's buttons come in the order they stand on the screen, top to bottom.
    QList<QWidget*> bar;
    for (const QString& name : std::as_const(seen)) {
        if (QWidget* w = form().findChild<QWidget*>(name); w && w->parentWidget() == control("leftpanel") &&
                                                           qobject_cast<QToolButton*>(w) && w->width() == 49)
            bar << w;
    }
    if (key == Qt::Key_Tab) {
        QCOMPARE(bar.size(), 5);
        for (qsizetype i = 1; i < bar.size(); ++i)
            QVERIFY2(bar[i]->y() > bar[i - 1]->y(), qPrintable(bar[i]->objectName()));
        QVERIFY(control("authorbut")->y() < bar.first()->y());
    }
}

void KeyboardTest::f6GoesBetweenThePageAndTheControls()
{
    focusByKeyboard(QStringLiteral("webbut"));
    press(Qt::Key_F6);
    QTRY_COMPARE(focusedName(page()), Page);
    press(Qt::Key_F6);
    QCOMPARE(focusedName(page()), QStringLiteral("webbut")); // back where the reader left the controls
    press(Qt::Key_Tab);
    QCOMPARE(focusedName(page()), QStringLiteral("leftpanel2"));
    press(Qt::Key_F6);
    QTRY_COMPARE(focusedName(page()), Page);
    press(Qt::Key_F6);
    QCOMPARE(focusedName(page()), QStringLiteral("leftpanel2"));
    QVERIFY(control<QAbstractButton>(QStringLiteral("leftpanel2"))->findChild<FocusRing*>()->shown());
    press(Qt::Key_F6);
    QTRY_COMPARE(focusedName(page()), Page);
}

// A small window of its own: a page and three controls, one of them the first.
void KeyboardTest::f6FindsAControlBeforeAnyWasUsed()
{
    QWidget window;
    auto* first = new QPushButton(QStringLiteral("first"), &window);
    auto* other = new QPushButton(QStringLiteral("other"), &window);
    auto* pageWidget = new QLineEdit(&window);
    first->setObjectName(QStringLiteral("first"));
    other->setObjectName(QStringLiteral("other"));
    pageWidget->setObjectName(QStringLiteral("page"));
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* w :
         {static_cast<QWidget*>(first), static_cast<QWidget*>(other), static_cast<QWidget*>(pageWidget)})
        layout->addWidget(w);
    PageFocusSwitch f6(*pageWidget, *first);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    pageWidget->setFocus();

    f6.switchFocus();
    QCOMPARE(QApplication::focusWidget(), first);
    f6.switchFocus();
    QCOMPARE(QApplication::focusWidget(), pageWidget);

    // The one used last hidden with its panel, the first one hidden too: the next control Tab reaches.
    first->hide();
    f6.switchFocus();
    QCOMPARE(QApplication::focusWidget(), other);
    f6.switchFocus();
    other->setEnabled(false);
    first->show();
    f6.switchFocus();
    QCOMPARE(QApplication::focusWidget(), first);
}

void KeyboardTest::enterAndSpacePressTheFocusedControl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("opens"); // the side window it opens, or none
    QTest::newRow("Enter on the notes button") << "memobut" << int(Qt::Key_Return) << "notes";
    QTest::newRow("keypad Enter on the notes button") << "memobut" << int(Qt::Key_Enter) << "notes";
    QTest::newRow("Space on the notes button") << "memobut" << int(Qt::Key_Space) << "notes";
    QTest::newRow("Enter on the author button") << "authorbut" << int(Qt::Key_Return) << "author";
    QTest::newRow("Enter on the reader's name") << "userlabel" << int(Qt::Key_Return) << "name";
    QTest::newRow("Space on the reader's name") << "userlabel" << int(Qt::Key_Space) << "name";
    QTest::newRow("Enter on the top panel's toggle") << "topbut" << int(Qt::Key_Return) << "";
    QTest::newRow("Space on the top panel's toggle") << "topbut" << int(Qt::Key_Space) << "";
}

void KeyboardTest::enterAndSpacePressTheFocusedControl()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(QString, opens);
    focusByKeyboard(name);
    if (opens.isEmpty()) {
        press(key);
        QCOMPARE(control("toppanel")->height(), 15);
        QCOMPARE(control<QAbstractButton>(name)->accessibleName(),
                 QStringLiteral("Развернуть верхнюю панель"));
        press(key);
        QCOMPARE(control("toppanel")->height(), 47);
        return;
    }
    QWidget* window = opens == u"notes"    ? static_cast<QWidget*>(&m_shell->notesWindow())
                      : opens == u"author" ? static_cast<QWidget*>(&m_shell->authorWindow())
                                           : static_cast<QWidget*>(&m_shell->nameDialog());
    whileShown(
        *window, [&] { press(key); }, [] {});
    QCOMPARE(m_shell->reading().readerName(), QStringLiteral("Анна"));
}

void KeyboardTest::tabReachesEveryControlOfASideWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("controls"); // in Tab's order, round the window
    QTest::newRow("notes") << "notes" << QStringList{"Memo1", "printbut", "closebut"};
    QTest::newRow("author") << "author" << QStringList{"saitlabel", "emlabel", "SpeedButton1"};
    QTest::newRow("name") << "name" << QStringList{"Edit1", "SpeedButton2", "SpeedButton1"};
    QTest::newRow("greeting") << "greeting"
                              << QStringList{"playbut", "pausebut", "stopbut", "QSlider", "closebut"};
}

void KeyboardTest::tabReachesEveryControlOfASideWindow()
{
    QFETCH(QString, window);
    QFETCH(QStringList, controls);
    ToolWindow* side = window == u"notes"    ? static_cast<ToolWindow*>(&m_shell->notesWindow())
                       : window == u"author" ? static_cast<ToolWindow*>(&m_shell->authorWindow())
                       : window == u"name"   ? static_cast<ToolWindow*>(&m_shell->nameDialog())
                                             : static_cast<ToolWindow*>(&m_shell->greetingWindow());
    // A control by its name, or by its class where it has none.
    auto nameOf = [side](const QWidget* w) {
        if (!w || w->window() != side)
            return QStringLiteral("<elsewhere>");
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                         : w->objectName();
    };
    QSet<QString> reachable;
    QString first;
    QStringList forward, backward;
    auto walk = [&] {
        for (QWidget* w : side->findChildren<QWidget*>()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
                reachable << nameOf(w);
        }
        first = nameOf(QApplication::focusWidget());
        for (qsizetype i = 0; i < controls.size(); ++i) {
            press(Qt::Key_Tab);
            forward << nameOf(QApplication::focusWidget());
        }
        for (qsizetype i = 0; i < controls.size(); ++i) {
            press(Qt::Key_Backtab);
            backward << nameOf(QApplication::focusWidget());
        }
    };
    if (window == u"greeting") {
        side->show();
        side->activateWindow();
        // A side window counts as active for Qt while the book's window is: it is active once the
        // window system has given it the keyboard.
        QTRY_VERIFY(QGuiApplication::focusWindow() == side->windowHandle());
        walk();
        side->hide();
    } else {
        whileShown(
            *side, [side] { side->showModal(); }, walk);
    }

    QCOMPARE(reachable, QSet<QString>(controls.begin(), controls.end()));
    // Where a window has a text to type in, that has the keyboard when the window opens.
    if (window == u"notes" || window == u"name")
        QCOMPARE(first, controls.first());
    const qsizetype at = controls.indexOf(first);
    QVERIFY2(at >= 0, qPrintable(first));
    QStringList round, back;
    for (qsizetype i = 1; i <= controls.size(); ++i) {
        round << controls[(at + i) % controls.size()];
        back << controls[(at + controls.size() - i) % controls.size()];
    }
    QCOMPARE(forward, round);
    QCOMPARE(backward, back);
}

void KeyboardTest::escapeClosesTheAuthorWindowAndTheGreeting_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("author") << "author";
    QTest::newRow("greeting") << "greeting";
}

void KeyboardTest::escapeClosesTheAuthorWindowAndTheGreeting()
{
    QFETCH(QString, window);
    if (window == u"author") {
        bool closedByEscape = false;
        AuthorWindow& author = m_shell->authorWindow();
        whileShown(
            author, [&] { author.showModal(); },
            [&] {
                press(Qt::Key_Tab); // on a link: Escape still closes
                press(Qt::Key_Escape);
                closedByEscape = !author.isVisible();
            });
        QVERIFY(closedByEscape);
        return;
    }
    GreetingWindow& greeting = m_shell->greetingWindow();
    focusByKeyboard(QStringLiteral("mult"));
    press(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(greeting.isVisible(), timeoutMs);
    greeting.activateWindow();
    QTRY_VERIFY(QGuiApplication::focusWindow() == greeting.windowHandle());
    press(Qt::Key_Tab);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!greeting.isVisible());
}

int main(int argc, char** argv)
{
    test::ShellTestApplication shell(argc, argv);
    KeyboardTest test(shell.app());
    return QTest::qExec(&test, argc, argv);
}

#include "KeyboardTest.moc"
