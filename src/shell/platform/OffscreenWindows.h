#pragma once

class QWidget;

namespace kvq::platform {

// A widget drawn by Qt Quick (the page view's drawing surface, the main window's surface kind) draws
// into a window of its own that is never shown. The accessibility bus lists every top-level window,
// so a screen reader would meet each as an empty frame called "Offscreen": it is taken off the list,
// which leaves out the toolkit's menus and other passing windows in the same way. Widgets of other
// kinds are left as they are.
void keepOffscreenWindowUnlisted(QWidget* surface);

} // namespace kvq::platform
