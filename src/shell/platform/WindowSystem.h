#pragma once

#include <QSize>
#include <QString>

class QWindow;

namespace kvq::platform {

// Hands the window system every change to the shell's windows that is still waiting to be sent.
//
// Changes that need no paint, such as a window's opacity, are only queued on the connection to the
// X server; the queue goes out when the shell next takes an event from the server. A change made by
// a timer while nothing happens on the screen would otherwise stay queued until the mouse moves, and
// the server (and the compositor that draws the window) would keep the value before it.
// Does nothing where the window system takes changes at once.
void sendPendingWindowChanges();

// Asks the window manager to leave `window` out of the taskbar and the pager: it is a part of
// another window, which stands there for it. To be called while the window is not yet on the
// screen (before each showing): a window manager reads the request when the window comes, and
// forgets it when the window goes. Does nothing where there is no such request.
void keepOffTaskbar(QWindow& window);

// Tells the window manager that `window` belongs to `owner`, which it then keeps it above. Qt says
// so when the window comes on the screen; this says it again for a window that is on it, after the
// owner was made anew (a change of its frame), which leaves the window tied to a window that is gone.
void tieToOwner(QWindow& window, QWindow& owner);

// Asks the window manager to show `window` full screen, above the desktop's panels, or no longer
// to. To be called, as the one above, before each showing.
void askForFullScreen(QWindow& window, bool fullScreen);

// Asks the window manager to keep `window` above the other windows, the desktop's panels among
// them, or no longer to. A window on the screen is asked at once; one that is not, when it comes.
// Does nothing where there is no such request.
void askToStayAbove(QWindow& window, bool above);

// Asks the window manager for `window`, which is on the screen, as a normal window of `size`
// inside its frame: not maximised, whatever the window manager made of it when it came. A window
// manager may take a window that comes as large as the screen for one to maximise, and may still
// hold the window's last size when the window is sized just before it comes.
void askForNormalSize(QWindow& window, QSize size);

// The name the window manager gives itself ("Xfwm4", "Openbox"); empty where there is none, or
// where it gives none.
QString windowManagerName();

} // namespace kvq::platform
