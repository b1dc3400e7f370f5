#include "shell/windows/FullScreenKeeper.h"

#include "shell/platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace kvq {

FullScreenKeeper::FullScreenKeeper(QWidget& window) : m_window(window)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] { askToStayAbove(false); });
}

void FullScreenKeeper::setFullScreen(bool fullScreen)
{
    m_fullScreen = fullScreen;
    QWindow* handle = m_window.windowHandle();
    if (!handle)
        return;
    platform::askForFullScreen(*handle, m_fullScreen);
    if (!lowersFullScreenForSideWindows())
        return;
    m_above = m_fullScreen && QGuiApplication::applicationState() == Qt::ApplicationActive;
    platform::askToStayAbove(*handle, m_above);
}

// `activated`: the window has just got the keyboard. A window manager that lifts a full-screen
// window with the keyboard into a layer of its own has then taken it out of the one it asked to
// stay in, and from there drops it under the panels when a side window next takes the keyboard.
// Asked once more, the window manager would keep what it holds: the state is taken away and given
// anew, while the window still has the keyboard and no side window has taken it.
void FullScreenKeeper::askToStayAbove(bool activated)
{
    QWindow* handle = m_window.windowHandle();
    if (!handle || !lowersFullScreenForSideWindows())
        return;
    const bool active = activated || QGuiApplication::applicationState() == Qt::ApplicationActive;
    const bool above = m_fullScreen && active;
    if (above && m_above && activated)
        platform::askToStayAbove(*handle, false);
    if (above != m_above || activated)
        platform::askToStayAbove(*handle, above);
    m_above = above;
}

bool FullScreenKeeper::lowersFullScreenForSideWindows()
{
    return platform::windowManagerName() == QLatin1String("Xfwm4");
}

} // namespace kvq
