// The book on a reader's desktop: its windows under a real window manager (the test command starts
// one on the test's X server), read as the desktop's taskbar and pager read them. Run on a bare X
// server as well, where what needs no window manager must hold just the same.

#include "core/package/EditionFiles.h"
#include "core/state/Edition.h"
#include "core/state/ReadingState.h"
#include "shell/app/BookCommands.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/windows/AuthorWindow.h"
#include "shell/windows/GreetingWindow.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/NotesWindow.h"
#include "shell/windows/ReaderNameDialog.h"
#include "shell/windows/WindowGroup.h"
#include "support/BookFixture.h"
#include "support/ShellTestApplication.h"
#include "support/XStacking.h"
#include "support/XWindows.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace kvq;

namespace {

constexpr int limitMs = 10000;

bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool pointTo(QPoint at)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// A click as the reader makes it: the pointer goes there and the left button goes down and up.
bool clickAt(QPoint at)
{
    return pointTo(at) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

bool clickOn(const QWidget* control)
{
    return clickAt(control->mapToGlobal(control->rect().center()));
}

QString buttonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return QStringLiteral("1");
    case Qt::MiddleButton:
        return QStringLiteral("2");
    default:
        return QStringLiteral("3");
    }
}

// What the shell's event loop has taken from the mouse so far.
class MouseWatch : public QObject {
public:
    MouseWatch() { qApp->installEventFilter(this); }
    ~MouseWatch() override { qApp->removeEventFilter(this); }
    bool released(Qt::MouseButton button) const { return m_released.contains(button); }
    bool movedTo(QPoint global) const { return m_movedTo.contains(global); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_released << static_cast<QMouseEvent*>(event)->button();
        if (event->type() == QEvent::MouseMove)
            m_movedTo << static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        return QObject::eventFilter(watched, event);
    }

private:
    QList<Qt::MouseButton> m_released;
    QList<QPoint> m_movedTo;
};

enum class Side { Notes, Author, Name, Greeting };

} // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT
public:
    explicit WindowManagerTest(ShellApplication& app) : m_app(app) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void mainWindowIsFullScreenAbovePanels_data();
    void mainWindowIsFullScreenAbovePanels();
    void windowStateToggleAndBack();
    void sideWindowsBelongToTheMainWindow_data();
    void sideWindowsBelongToTheMainWindow();
    void keyboardGoesBackToTheBookWhenASideWindowCloses_data();
    void keyboardGoesBackToTheBookWhenASideWindowCloses();
    void greetingButtonBringsTheOpenGreetingToTheFront();
    void bookMinimisesAndComesBackAsOne_data();
    void bookMinimisesAndComesBackAsOne();
    void modalWindowClosedAfterAMinimiseLeavesNothingModal_data();
    void modalWindowClosedAfterAMinimiseLeavesNothingModal();
    void moveEndsOnReleaseOfItsButton_data();
    void moveEndsOnReleaseOfItsButton();

private:
    MainWindow& main() const { return m_shell->mainWindow(); }
    ToolWindow& side(Side which) const;
    QToolButton* mainButton(const char* name) const;
    // Opens the side window as the book opens it (the modal ones wait in their own loop) and runs
    // `whileOpen` once it is on the screen; a window still open afterwards is then hidden.
    void withOpen(Side which, const std::function<void(ToolWindow&)>& whileOpen);
    void takesTheBooksKeys();
    QRect screenArea() const { return main().screen()->geometry(); }
    quint32 book() const { return test::XWindows::idOf(&main()); }
    // A free spot of the book's left panel, where a click does nothing but bring the book forward.
    QPoint onTheBook() const { return main().mapToGlobal(QPoint(40, main().height() - 200)); }

    ShellApplication& m_app;
    std::unique_ptr<test::BookFixture> m_book;
    std::unique_ptr<Shell> m_shell;
    test::XWindows m_x;
    test::XStacking m_stacking;
};

void WindowManagerTest::initTestCase()
{
    test::storeReaderName(QStringLiteral("Анна"));
    m_book = std::make_unique<test::BookFixture>(QStringLiteral("sample"));
    m_shell = std::make_unique<Shell>(m_app, m_book->path());
    m_shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(&main()));
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->reading().bookmarkPage(), QStringLiteral("P1"), 20000);
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool presses and drags as a reader does");
}

void WindowManagerTest::cleanupTestCase()
{
    m_shell.reset();
}

// Every case leaves the book as it found it: the main window full screen with the keyboard, no side
// window open.
void WindowManagerTest::cleanup()
{
    for (Side which : {Side::Notes, Side::Author, Side::Name, Side::Greeting})
        side(which).hide();
    if (m_shell->windows().windowedMode())
        m_shell->windows().toggleWindowedMode();
    if (main().isMinimized())
        main().showFullScreen();
    main().activateWindow();
    // A window shown again after the window-state toggle can only take the keyboard with a newer
    // event than its hiding: the reader's next click gives it one.
    if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == &main(); }, 2000))
        QVERIFY(clickAt(onTheBook()));
    if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == &main(); }, limitMs))
        qWarning("the book has not got the keyboard back after the case");
}

ToolWindow& WindowManagerTest::side(Side which) const
{
    switch (which) {
    case Side::Notes:
        return m_shell->notesWindow();
    case Side::Author:
        return m_shell->authorWindow();
    case Side::Name:
        return m_shell->nameDialog();
    case Side::Greeting:
        break;
    }
    return m_shell->greetingWindow();
}

QToolButton* WindowManagerTest::mainButton(const char* name) const
{
    auto* found = main().findChild<QToolButton*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no button %s", name);
    return found;
}

void WindowManagerTest::withOpen(Side which, const std::function<void(ToolWindow&)>& whileOpen)
{
    ToolWindow& window = side(which);
    bool ran = false;
    auto check = [&] {
        ran = true;
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &window, limitMs);
            whileOpen(window);
        }();
        window.hide();
    };
    switch (which) {
    case Side::Notes:
        QTimer::singleShot(0, &window, check);
        m_shell->commands().openNotes();
        break;
    case Side::Author:
        QTimer::singleShot(0, &window, check);
        m_shell->commands().openAuthor();
        break;
    case Side::Name:
        QTimer::singleShot(0, &window, check);
        m_shell->commands().askReaderName();
        break;
    case Side::Greeting:
        m_shell->commands().openGreeting();
        check();
        break;
    }
    QVERIFY(ran);
}

// --- the main window ------------------------------------------------------------------------------

void WindowManagerTest::mainWindowIsFullScreenAbovePanels_data()
{
    QTest::addColumn<int>("step"); // what the reader did before
    QTest::newRow("at start") << 0;
    QTest::newRow("the greeting has the keyboard") << 1;
    QTest::newRow("the notes have the keyboard") << 2;
    QTest::newRow("windowed and back") << 3;
    QTest::newRow("the notes have the keyboard after the greeting") << 4;
    QTest::newRow("another application had the keyboard, now the notes") << 5;
}

void WindowManagerTest::mainWindowIsFullScreenAbovePanels()
{
    QFETCH(int, step);
    if (step == 5 && !m_x.windowManager())
        QSKIP("the window manager gives another application the keyboard: this run has none");
    const quint32 panel = m_x.windowManager() ? m_x.addBottomPanel(30) : 0;
    // Without a window manager nobody reads the window's states, and Qt writes none.
    const bool manager = m_x.windowManager();
    auto coversTheScreen = [&] {
        if (manager)
            QTRY_VERIFY_WITH_TIMEOUT(m_x.states(book()).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")),
                                     limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_x.geometry(book()), screenArea(), limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(main().geometry(), screenArea(), limitMs);
        if (panel) // the panel's strip at the bottom is the book's, its advert's last line seen
            QTRY_COMPARE_WITH_TIMEOUT(m_stacking.above(book(), panel), QString(), limitMs);
    };
    switch (step) {
    case 1:
        withOpen(Side::Greeting, [&](ToolWindow&) { coversTheScreen(); });
        break;
    case 2:
        withOpen(Side::Notes, [&](ToolWindow&) { coversTheScreen(); });
        break;
    case 3:
        m_shell->windows().toggleWindowedMode();
        QTRY_COMPARE_WITH_TIMEOUT(m_x.geometry(book()).width(), screenArea().width() - 50, limitMs);
        m_shell->windows().toggleWindowedMode();
        coversTheScreen();
        break;
    case 4: // the book has had the keyboard back in between, the greeting closed as the reader closes it
        withOpen(Side::Greeting, [](ToolWindow& greeting) {
            QVERIFY(clickOn(greeting.findChild<QToolButton*>(QStringLiteral("closebut"))));
            QTRY_VERIFY_WITH_TIMEOUT(!greeting.isVisible(), limitMs);
        });
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &main(), limitMs);
        withOpen(Side::Notes, [&](ToolWindow&) { coversTheScreen(); });
        break;
    case 5: {
        // The book keeps above the panels, not above the reader's other applications.
        const quint32 other = m_x.addWindow({200, 150, 400, 300});
        // Gone also when the case fails half-way, or it would stand over the book in the next ones.
        const std::unique_ptr<void, std::function<void(void*)>> removeOther(
            &m_x, [&](void*) { m_x.remove(other); });
        m_x.activate(other);
        QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), other, limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_stacking.above(other, book()), QString(), limitMs);
        m_x.activate(book()); // the taskbar's entry of the book pressed
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &main(), limitMs);
        withOpen(Side::Notes, [&](ToolWindow&) { coversTheScreen(); });
        break;
    }
    default:
        coversTheScreen();
    }
    if (panel)
        m_x.remove(panel);
}

void WindowManagerTest::windowStateToggleAndBack()
{
    const QRect area = screenArea();
    m_shell->windows().toggleWindowedMode();
    QVERIFY(m_shell->windows().windowedMode());
    QTRY_COMPARE_WITH_TIMEOUT(main().size(), QSize(area.width() - 50, area.height() - 50), limitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.geometry(book()).size(), QSize(area.width() - 50, area.height() - 50),
                              limitMs);
    if (m_x.windowManager()) { // a sizeable window: the window manager's frame round it
        QVERIFY(!m_x.states(book()).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")));
        QTRY_VERIFY_WITH_TIMEOUT(m_x.frameExtents(book()).size() == 4, limitMs);
        QTRY_VERIFY2_WITH_TIMEOUT(m_x.frameExtents(book()).at(2) > 0, "no caption bar on the windowed book",
                                  limitMs);
        // The frame's caption on the screen, where the reader can take it.
        QTRY_VERIFY2_WITH_TIMEOUT(m_x.geometry(book()).top() - int(m_x.frameExtents(book()).at(2)) >=
                                      area.top(),
                                  "the windowed book's caption is above the screen", limitMs);
    }

    m_shell->windows().toggleWindowedMode();
    QVERIFY(!m_shell->windows().windowedMode());
    QTRY_COMPARE_WITH_TIMEOUT(m_x.geometry(book()), area, limitMs);
    QTRY_COMPARE_WITH_TIMEOUT(main().geometry(), area, limitMs);
    if (m_x.windowManager()) {
        QTRY_VERIFY_WITH_TIMEOUT(m_x.states(book()).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")),
                                 limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_x.frameExtents(book()), QList<quint32>({0, 0, 0, 0}), limitMs);
    }
    QCOMPARE(m_shell->reading().bookmarkPage(), QStringLiteral("P1"));
    takesTheBooksKeys();
}

// --- side windows ---------------------------------------------------------------------------------

void WindowManagerTest::sideWindowsBelongToTheMainWindow_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("modal");
    QTest::newRow("notes") << int(Side::Notes) << true;
    QTest::newRow("author") << int(Side::Author) << true;
    QTest::newRow("name") << int(Side::Name) << true;
    QTest::newRow("greeting") << int(Side::Greeting) << false;
}

void WindowManagerTest::sideWindowsBelongToTheMainWindow()
{
    QFETCH(int, which);
    QFETCH(bool, modal);
    const quint32 book = this->book();
    QVERIFY(!m_x.states(book).contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    QCOMPARE(m_x.transientFor(book), 0u);

    withOpen(Side(which), [&](ToolWindow& window) {
        const quint32 id = test::XWindows::idOf(&window);
        QCOMPARE(m_x.transientFor(id), book);
        const QStringList states = m_x.states(id);
        QVERIFY2(states.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")), qPrintable(states.join(' ')));
        QVERIFY2(states.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")), qPrintable(states.join(' ')));
        QCOMPARE(states.contains(QStringLiteral("_NET_WM_STATE_MODAL")), modal);
        QCOMPARE(window.isModal(), modal);
        QCOMPARE(m_stacking.above(&window, &main()), QString());
        if (m_x.windowManager()) {
            // No caption bar or border of the window manager's: its own caption stays unseen.
            QTRY_COMPARE_WITH_TIMEOUT(m_x.frameExtents(id), QList<quint32>({0, 0, 0, 0}), limitMs);
            QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), id, limitMs);
            // A click on the book leaves the side window in front of it.
            QVERIFY(clickAt(onTheBook()));
            // (the window manager gives the keyboard of a book that waits on a modal window to it)
            QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), modal ? id : book, limitMs);
            QCOMPARE(m_stacking.above(&window, &main()), QString());
        }
    });
}

void WindowManagerTest::keyboardGoesBackToTheBookWhenASideWindowCloses_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("closeButton");
    QTest::newRow("notes") << int(Side::Notes) << "closebut";
    QTest::newRow("author") << int(Side::Author) << "SpeedButton1";
    QTest::newRow("name") << int(Side::Name) << "SpeedButton1";
    QTest::newRow("greeting") << int(Side::Greeting) << "closebut";
}

// Closed by its own button, a side window leaves the keyboard to the book: its keys work at once,
// without a click on it first.
void WindowManagerTest::keyboardGoesBackToTheBookWhenASideWindowCloses()
{
    QFETCH(int, which);
    QFETCH(QString, closeButton);
    withOpen(Side(which), [&](ToolWindow& window) {
        QVERIFY(clickOn(window.findChild<QToolButton*>(closeButton)));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), limitMs);
    });
    takesTheBooksKeys();
}

// The book has the keyboard and its keys work at once, without a click on it first.
void WindowManagerTest::takesTheBooksKeys()
{
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &main(), limitMs);
    const bool before = main().panels().leftCollapsed();
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")}));
    QTRY_COMPARE_WITH_TIMEOUT(main().panels().leftCollapsed(), !before, limitMs);
    main().toggleAllPanels();
}

void WindowManagerTest::greetingButtonBringsTheOpenGreetingToTheFront()
{
    auto& greeting = m_shell->greetingWindow();
    QVERIFY(clickOn(mainButton("mult")));
    QTRY_VERIFY_WITH_TIMEOUT(greeting.isVisible() && QApplication::activeWindow() == &greeting, limitMs);
    QVERIFY(greeting.greetingPrepared());
    const QString file = m_shell->edition().workspace + u'/' + edition::AudioStream;
    const QDateTime extracted = QFileInfo(file).lastModified();
    QVERIFY(extracted.isValid());
    greeting.move(greeting.pos() + QPoint(-120, 80)); // where the reader left it
    QTRY_COMPARE_WITH_TIMEOUT(m_x.geometry(test::XWindows::idOf(&greeting)).topLeft(), greeting.pos(),
                              limitMs);
    const QPoint place = greeting.pos();

    // The reader goes back to the book; without a window manager nothing else raises it over the
    // greeting, so the book is raised here as a window manager would.
    QVERIFY(clickAt(onTheBook()));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &main(), limitMs);
    if (!m_x.windowManager()) {
        main().raise();
        QTRY_VERIFY_WITH_TIMEOUT(!m_stacking.above(&greeting, &main()).isEmpty(), limitMs);
    }

    QVERIFY(clickOn(mainButton("mult")));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &greeting, limitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_stacking.above(&greeting, &main()), QString(), limitMs);
    QCOMPARE(greeting.pos(), place);
    QVERIFY(greeting.greetingPrepared());
    QCOMPARE(QFileInfo(file).lastModified(), extracted); // not unpacked again
}

// --- minimise and restore -------------------------------------------------------------------------

void WindowManagerTest::bookMinimisesAndComesBackAsOne_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("byButton"); // else the window manager minimises the book, as a taskbar asks
    QTest::newRow("greeting, minimise button") << int(Side::Greeting) << true;
    QTest::newRow("greeting, taskbar") << int(Side::Greeting) << false;
    QTest::newRow("notes, taskbar") << int(Side::Notes) << false;
    QTest::newRow("author, taskbar") << int(Side::Author) << false;
}

void WindowManagerTest::bookMinimisesAndComesBackAsOne()
{
    if (!m_x.windowManager())
        QSKIP("the window manager minimises and restores: this run has none");
    QFETCH(int, which);
    QFETCH(bool, byButton);
    const quint32 book = this->book();
    withOpen(Side(which), [&](ToolWindow& window) {
        const quint32 id = test::XWindows::idOf(&window);
        window.move(window.pos() + QPoint(90, -60));
        QTRY_COMPARE_WITH_TIMEOUT(m_x.geometry(id).topLeft(), window.pos(), limitMs);
        const QRect place = m_x.geometry(id);

        if (byButton)
            QVERIFY(clickOn(mainButton("minbut")));
        else
            m_x.minimise(book);
        QTRY_VERIFY_WITH_TIMEOUT(!m_x.viewable(book) && !m_x.viewable(id), limitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_x.states(book).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")), limitMs);

        m_x.activate(book); // the taskbar's entry of the book pressed
        QTRY_VERIFY_WITH_TIMEOUT(m_x.viewable(book), limitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_x.viewable(id), limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_x.geometry(id), place, limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_stacking.above(&window, &main()), QString(), limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_x.geometry(book), screenArea(), limitMs);
        QVERIFY(m_x.states(book).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")));
        QVERIFY(window.isVisible());
        if (window.isModal()) // the book still waits on it, and it has the keyboard to answer
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &window, limitMs);
    });
}

void WindowManagerTest::modalWindowClosedAfterAMinimiseLeavesNothingModal_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("notes") << int(Side::Notes);
    QTest::newRow("author") << int(Side::Author);
}

// Minimised with the book and back, a modal side window is still what the book waits on; closed
// then, as the reader closes it, it leaves no hidden window that Qt takes for modal, which would
// swallow every click and key of the book for good. The steps run from the book's own event loop,
// as a reader's do: the wait on the window sees each of them return.
void WindowManagerTest::modalWindowClosedAfterAMinimiseLeavesNothingModal()
{
    if (!m_x.windowManager())
        QSKIP("the window manager minimises and restores: this run has none");
    QFETCH(int, which);
    ToolWindow& window = side(Side(which));
    const quint32 book = this->book();
    bool roundTrip = false;
    QTimer::singleShot(0, &window, [&] {
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            m_x.minimise(book);
            QTRY_VERIFY_WITH_TIMEOUT(!m_x.viewable(book), limitMs);
            m_x.activate(book);
            QTRY_VERIFY_WITH_TIMEOUT(m_x.viewable(book) && m_x.viewable(test::XWindows::idOf(&window)),
                                     limitMs);
            roundTrip = true;
        }();
        // Closed by Escape once this step has returned to the event loop.
        QTimer::singleShot(0, &window, [&window] { QTest::keyClick(&window, Qt::Key_Escape); });
    });
    if (Side(which) == Side::Notes)
        m_shell->commands().openNotes(); // returns when the book no longer waits on the window
    else
        m_shell->commands().openAuthor();
    QVERIFY(roundTrip);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), limitMs);
    QCOMPARE(QGuiApplication::modalWindow(), nullptr);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    takesTheBooksKeys();
}

// --- moves ----------------------------------------------------------------------------------------

void WindowManagerTest::moveEndsOnReleaseOfItsButton_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("surface");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("notes title, left") << int(Side::Notes) << "toppanel" << Qt::LeftButton;
    QTest::newRow("notes title, right") << int(Side::Notes) << "toppanel" << Qt::RightButton;
    QTest::newRow("notes title, middle") << int(Side::Notes) << "toppanel" << Qt::MiddleButton;
    QTest::newRow("greeting strip, left") << int(Side::Greeting) << "Panel2" << Qt::LeftButton;
    QTest::newRow("greeting strip, right") << int(Side::Greeting) << "Panel2" << Qt::RightButton;
    QTest::newRow("author photo area, right") << int(Side::Author) << "Panel1" << Qt::RightButton;
}

// A drag with a button on a move surface moves the window; once the button is up the window stays
// where it was dropped, whatever the mouse does next.
void WindowManagerTest::moveEndsOnReleaseOfItsButton()
{
    QFETCH(int, which);
    QFETCH(QString, surface);
    QFETCH(Qt::MouseButton, button);
    withOpen(Side(which), [&](ToolWindow& window) {
        auto* strip = window.findChild<QWidget*>(surface);
        QVERIFY(strip);
        const quint32 id = test::XWindows::idOf(&window);
        const QPoint start = m_x.geometry(id).topLeft();
        // Qt learns where the window manager put the window from the window manager's notices,
        // which may come a moment after the window is on the screen.
        QTRY_COMPARE_WITH_TIMEOUT(window.pos(), start, limitMs);
        const QPoint grip = strip->mapToGlobal(QPoint(strip->width() / 2, 6));
        const QPoint step(-14, 9);
        const QPoint drag = step * 5;
        MouseWatch mouse;
        QSignalSpy started(&window, &ToolWindow::moveStarted);

        QVERIFY(pointTo(grip));
        // A case that fails half-way lets go of the button, so that the next one finds it up.
        const std::unique_ptr<void, std::function<void(void*)>> letGo(&window, [&](void*) {
            xdotool({QStringLiteral("mouseup"), buttonNumber(button)});
        });
        QVERIFY(xdotool({QStringLiteral("mousedown"), buttonNumber(button)}));
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, limitMs);
        // The mouse moves as a hand moves it, in steps from where it is.
        for (int i = 0; i < 5; ++i)
            QVERIFY(xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                             QString::number(step.x()), QString::number(step.y())}));
        QTRY_COMPARE_WITH_TIMEOUT(m_x.geometry(id).topLeft(), start + drag, limitMs);
        QVERIFY(xdotool({QStringLiteral("mouseup"), buttonNumber(button)}));
        // Nobody holds the mouse any more (a window manager's move would), and the shell has taken
        // the release.
        QTRY_VERIFY_WITH_TIMEOUT(m_x.pointerFree(), limitMs);
        QTRY_VERIFY_WITH_TIMEOUT(mouse.released(button), limitMs);

        const QPoint away = grip + drag + QPoint(150, 100);
        QVERIFY(pointTo(away));
        QTRY_VERIFY_WITH_TIMEOUT(mouse.movedTo(away), limitMs);
        QCOMPARE(m_x.geometry(id).topLeft(), start + drag);
        QTRY_COMPARE_WITH_TIMEOUT(window.pos(), start + drag, limitMs);
        QCOMPARE(started.size(), 1);
    });
}

int main(int argc, char** argv)
{
    test::ShellTestApplication shell(argc, argv);
    WindowManagerTest test(shell.app());
    return QTest::qExec(&test, argc, argv);
}

#include "WindowManagerTest.moc"
