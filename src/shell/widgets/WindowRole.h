#pragma once

#include <QAccessible>

class QWidget;

namespace kvq::accessibility {

// Tells a screen reader what kind of window this is (the book's own window, a dialog) where it would
// otherwise announce every top-level widget as a bare container. Set before the window is shown.
void setWindowRole(QWidget* window, QAccessible::Role role);

} // namespace kvq::accessibility
