#pragma once

namespace kvq::platform {

// Before the application object exists: the web engine's process settings.
void prepareWebEngine();

// The faces the windows ask for by name (Tahoma, Verdana, MS Sans Serif), with substitutes set
// once: a Tahoma-compatible face where one is installed, else DejaVu Sans.
void setUpFonts();

} // namespace kvq::platform
