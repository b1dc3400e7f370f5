#pragma once

#include <QString>

namespace kvq::platform {

// Whether the desktop has a program registered for addresses of the scheme ("http", "mailto"): a
// browser, a mail program. The desktop's own opener starts even when none is, and then opens
// nothing without a word.
bool desktopHandlesScheme(const QString& scheme);

} // namespace kvq::platform
