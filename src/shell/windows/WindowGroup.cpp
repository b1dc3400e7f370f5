#include "shell/windows/WindowGroup.h"

#include "shell/platform/WindowSystem.h"
#include "shell/widgets/ToolWindow.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace kvq {

WindowGroup::WindowGroup(QWidget& mainWindow, const QList<ToolWindow*>& sideWindows)
    : m_main(mainWindow), m_sideWindows(sideWindows), m_fullScreen(mainWindow)
{
    m_drawingHold.setSingleShot(true);
    m_drawingHold.setInterval(DrawingHoldMs);
    connect(&m_drawingHold, &QTimer::timeout, this, &WindowGroup::releaseDrawing);
    for (ToolWindow* window : m_sideWindows) {
        connect(window, &ToolWindow::aboutToMap, this, [this, window] { tie(*window); });
        connect(window, &ToolWindow::opening, this, [this, window] {
            m_cameFrom[window] = QApplication::activeWindow();
            holdDrawing(*window);
        });
        connect(window, &ToolWindow::drawn, this, [this, window] {
            if (m_drawingFor == window)
                releaseDrawing();
        });
        connect(window, &ToolWindow::closed, this, [this, window] {
            if (m_drawingFor == window)
                releaseDrawing();
            giveKeyboardBack(*window);
        });
    }
    // The one watch on the main window; each of its concerns looks at the events it needs.
    m_main.installEventFilter(this);
}

void WindowGroup::showMainWindow()
{
    // Full screen as the window manager knows it: above the desktop's panels, also while one of the
    // side windows has the keyboard.
    m_fullScreen.setFullScreen(!m_windowed);
    if (m_windowed)
        m_main.show();
    else
        m_main.showFullScreen();
}

// The main window's events, in the order the concerns look at them: its drawing, held while a side
// window opens (and then swallowed); its native window made anew, which asks for the full-screen
// state again; its getting the keyboard, for staying above the panels; minimising and restoring.
bool WindowGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_main)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::UpdateRequest:
        if (m_drawingHold.isActive()) {
            m_drawingHeld = true;
            return true;
        }
        break;
    case QEvent::WinIdChange:
        // Placing the window by hand takes the state away from what Qt asks for, and the page view's
        // drawing makes the window anew, without it: each new window asks for it before it comes on
        // the screen.
        m_fullScreen.setFullScreen(!m_windowed);
        break;
    case QEvent::WindowActivate:
        m_fullScreen.activated();
        break;
    case QEvent::WindowStateChange: {
        const bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
        const bool is = m_main.windowState() & Qt::WindowMinimized;
        if (is && !was)
            mainMinimised();
        if (was && !is)
            mainRestored();
        break;
    }
    default:
        break;
    }
    return false;
}

void WindowGroup::bringForward()
{
    if (m_main.isMinimized())
        m_main.setWindowState(m_main.windowState() & ~Qt::WindowMinimized);
    m_main.raise();
    m_main.activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        modal->raise();
        modal->activateWindow();
    }
}

void WindowGroup::closeAll()
{
    for (ToolWindow* window : m_sideWindows)
        window->close();
}

// Read by the window system as the window comes on the screen: above the main window, without a
// taskbar entry of its own.
void WindowGroup::tie(ToolWindow& window)
{
    QWindow* handle = window.windowHandle();
    if (!handle)
        return;
    if (m_main.windowHandle())
        handle->setTransientParent(m_main.windowHandle());
    platform::keepOffTaskbar(*handle);
}

// The main window holds the page view, so every drawing of it is composed through OpenGL, across the
// whole window; a machine without a graphics processor does that in software, in tens of
// milliseconds. What it has to draw when the reader opens a window (the pressed button popping up,
// the page losing the keyboard) would come first and keep the new window off the screen meanwhile:
// it waits until that window has been drawn, or at most DrawingHoldMs. What it would have drawn
// stays marked and is drawn all at once.
void WindowGroup::holdDrawing(ToolWindow& window)
{
    if (!m_main.isVisible() || m_main.isMinimized() || m_drawingHold.isActive())
        return;
    m_drawingFor = &window;
    m_drawingHeld = false;
    m_drawingHold.start();
}

void WindowGroup::releaseDrawing()
{
    if (!m_drawingHold.isActive() && !m_drawingFor)
        return;
    m_drawingHold.stop();
    m_drawingFor = nullptr;
    if (std::exchange(m_drawingHeld, false))
        QCoreApplication::postEvent(&m_main, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

// The keyboard goes back to the window that had it when this one opened (another side window left
// open, such as the greeting, else the main window). It would otherwise stay with a window nobody
// sees (or with none at all, where no window manager picks the next one), and the book's keys would
// do nothing until the reader clicks it. Asked from the event loop, once the window has closed: a
// window hidden because the main window is closing gives nothing back.
void WindowGroup::giveKeyboardBack(ToolWindow& window)
{
    const QPointer<QWidget> cameFrom = m_cameFrom.take(&window);
    QTimer::singleShot(0, this, [this, cameFrom, closed = QPointer<ToolWindow>(&window)] {
        const QWidget* active = QApplication::activeWindow();
        if (!m_main.isVisible() || m_main.isMinimized() || (active && active != closed))
            return;
        if (cameFrom && cameFrom != closed && cameFrom != &m_main && cameFrom->isVisible()) {
            cameFrom->raise();
            cameFrom->activateWindow();
        } else {
            m_main.activateWindow();
        }
    });
}

// A window manager that ties side windows to their owner minimises them with it; others leave them
// on the screen, so each is minimised here as well.
void WindowGroup::mainMinimised()
{
    auto* active = qobject_cast<ToolWindow*>(QApplication::activeWindow());
    for (ToolWindow* window : m_sideWindows) {
        if (!window->isVisible() || m_away.contains(window))
            continue;
        m_away.append(window);
        // A modal window must have the keyboard back, or the book waits on it unanswerable.
        if (window->isModal() || (window == active && !(m_active && m_active->isModal())))
            m_active = window;
        if (!window->isMinimized())
            window->showMinimized();
    }
}

void WindowGroup::mainRestored()
{
    const QList<QPointer<ToolWindow>> away = std::exchange(m_away, {});
    const QPointer<ToolWindow> active = std::exchange(m_active, nullptr);
    for (const QPointer<ToolWindow>& window : away) {
        if (!window || !window->isVisible()) // closed while away
            continue;
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
    }
    if (active && active->isVisible()) {
        active->raise();
        active->activateWindow();
    }
}

void WindowGroup::toggleWindowedMode()
{
    const QScreen* screen = m_main.screen();
    const QRect area = screen ? screen->geometry() : m_main.geometry();
    m_windowed = !m_windowed;
    if (m_windowed) {
        m_main.setWindowFlags(Qt::Window); // sizeable, with the window system's frame
        m_fullScreen.setFullScreen(false);
        // Sized while still off the screen, so that no window manager takes it, as large as the
        // screen, for one to maximise; and asked for once more on it, where one that has not yet
        // let the full-screen window go may have given it its old size as it came.
        m_main.setWindowState(m_main.windowState() & ~Qt::WindowFullScreen);
        m_main.resize(area.width() - 50, area.height() - 50);
        // In the middle of the screen with its frame: where a full-screen window stood, the frame's
        // title bar would be above the screen's top.
        m_main.move(area.topLeft() + QPoint(25, 25));
        m_main.showNormal();
        if (m_main.windowHandle())
            platform::askForNormalSize(*m_main.windowHandle(), m_main.size());
    } else {
        m_main.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        m_fullScreen.setFullScreen(true);
        m_main.setGeometry(area);
        m_main.showFullScreen();
    }
    keepSideWindowsAbove();
    keepKeyboard();
}

// Changing its frame makes the main window anew: the side windows on the screen are tied to it
// again, or the window manager would leave them under it.
void WindowGroup::keepSideWindowsAbove()
{
    QWindow* main = m_main.windowHandle();
    for (ToolWindow* window : m_sideWindows) {
        if (!window->isVisible() || !main || !window->windowHandle())
            continue;
        platform::tieToOwner(*window->windowHandle(), *main);
        window->raise();
    }
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        modal->raise();
}

// The window is hidden and shown again to change its frame. Qt lets a hidden window go as the one
// with the keyboard only after a while, in case the keyboard comes straight back; when it does, Qt
// sees no change, while the widgets lost the keyboard with the hiding. They are told here, or the
// book's keys would go nowhere until the reader went to another window and back.
void WindowGroup::keepKeyboard()
{
    if (QGuiApplication::focusWindow() == m_main.windowHandle() && QApplication::activeWindow() != &m_main)
        QApplication::setActiveWindow(&m_main);
}

} // namespace kvq
