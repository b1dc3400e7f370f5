#include "shell/windows/WindowGroup.h"

#include "shell/widgets/ToolWindow.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace kvq {

WindowGroup::WindowGroup(QWidget& mainWindow, const QList<ToolWindow*>& sideWindows)
    : m_main(mainWindow), m_sideWindows(sideWindows)
{
    for (ToolWindow* window : m_sideWindows)
        window->setOwner(&m_main);
    m_main.installEventFilter(this);
}

bool WindowGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_main && event->type() == QEvent::WindowStateChange) {
        const bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
        const bool is = m_main.windowState() & Qt::WindowMinimized;
        if (is && !was)
            mainMinimised();
        if (was && !is)
            mainRestored();
    }
    return QObject::eventFilter(watched, event);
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

} // namespace kvq
