#pragma once

#include <QtGlobal>

namespace kvq::builder {

// Asks every window a process shows on the X display to close, as a window manager's close button
// does (WM_DELETE_WINDOW), so the program runs its own close. False when there is no X display to
// ask, or no window of that process on it.
bool askWindowsToClose(qint64 pid);

} // namespace kvq::builder
