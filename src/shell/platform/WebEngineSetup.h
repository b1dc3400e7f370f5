#pragma once

namespace kvq::platform {

// Before the application object exists: the web engine's process settings, and its language:
// Russian, for the engine's own pages (a web page that cannot be reached, form messages) and the
// language a web page is asked for.
void prepareWebEngine();

// Once the application object exists: the engine's own entries (its menus, its dialogs) in Russian,
// where the system has Qt's Russian translations; else they stay as the engine has them.
void loadEngineTranslations();

// The faces the windows ask for by name (Tahoma, Verdana, MS Sans Serif), with substitutes set
// once: a Tahoma-compatible face where one is installed, else DejaVu Sans.
void setUpFonts();

} // namespace kvq::platform
