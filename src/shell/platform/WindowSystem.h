#pragma once

namespace kvq::platform {

// Hands the window system every change to the shell's windows that is still waiting to be sent.
//
// Changes that need no paint, such as a window's opacity, are only queued on the connection to the
// X server; the queue goes out when the shell next takes an event from the server. A change made by
// a timer while nothing happens on the screen would otherwise stay queued until the mouse moves, and
// the server (and the compositor that draws the window) would keep the value before it.
// Does nothing where the window system takes changes at once.
void sendPendingWindowChanges();

} // namespace kvq::platform
