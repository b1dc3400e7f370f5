#pragma once

#include <QList>
#include <QRect>
#include <QStringList>

class QWidget;

namespace kvq::test {

// What the X server and the window manager hold about the shell's windows, read (and asked) over a
// connection of the test's own, as a desktop's taskbar or pager reads and asks it: never through
// the shell's own connection, which would first send what the shell still holds back.
class XWindows {
public:
    XWindows();
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    // Whether a window manager has taken the display.
    bool windowManager() const;

    // The X window of a top-level widget, 0 before it has one.
    static quint32 idOf(const QWidget* widget);

    // The states the window asks for or the window manager gave it (_NET_WM_STATE), by name.
    QStringList states(quint32 window) const;
    // The window this one is a transient of (WM_TRANSIENT_FOR), 0 for none.
    quint32 transientFor(quint32 window) const;
    // The widths the window manager's frame adds: left, right, top, bottom (_NET_FRAME_EXTENTS);
    // empty when it published none.
    QList<quint32> frameExtents(quint32 window) const;
    // Whether the window and everything it stands in are mapped.
    bool viewable(quint32 window) const;
    // Where the window's own area stands on the screen.
    QRect geometry(quint32 window) const;
    // The window the window manager gave the keyboard (_NET_ACTIVE_WINDOW), 0 for none.
    quint32 activeWindow() const;

    // Asks the window manager to bring the window to the front with the keyboard, as a taskbar or
    // a pager does (out of a minimise too).
    void activate(quint32 window) const;
    // Asks the window manager to minimise the window, as a taskbar does (WM_CHANGE_STATE).
    void minimise(quint32 window) const;

    // Whether the pointer is free: no client (a window manager moving a window, say) holds it.
    bool pointerFree() const;

    // A desktop panel along the bottom edge of the screen: a dock window that reserves the bottom
    // `height` pixels. Removed with this object.
    quint32 addBottomPanel(int height);
    // Another application's ordinary window, which takes the keyboard when asked, at `place`.
    // Removed with this object.
    quint32 addWindow(const QRect& place);
    // Removes a panel or a window added above.
    void remove(quint32 window);

private:
    struct Connection;
    Connection* m_connection;
};

} // namespace kvq::test
