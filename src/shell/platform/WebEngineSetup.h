#pragma once

#include <QString>

namespace kvq::platform {

// Before the application object exists: the web engine's process settings (its pages on the
// accessibility bus among them), and its language:
// Russian, for the engine's own pages (a web page that cannot be reached, form messages) and the
// language a web page is asked for.
void prepareWebEngine();

// Once the application object exists: Qt's own texts (its dialogs, text boxes' menus, key names)
// and the engine's (its menus, its pages) in Russian, where the system has Qt's Russian
// translations; else they stay as Qt has them.
void loadTranslations();

// Before the application object exists: the Tahoma-compatible face that the install step brings
// (with the fonts of the Windows compatibility layer) lies in a folder the font configuration does
// not scan. A configuration of the shell's own, the system's with that face added, is written into
// `folder` and named to the font configuration by its variable, so that the windows and the web
// engine (which takes its faces from the font configuration itself) both draw Tahoma where it is
// asked for, and Tahoma where Verdana or MS Sans Serif is asked for and missing. A configuration
// named by hand is kept and taken in. Returns the face's folder, empty when there is none (or nowhere to
// write): then nothing changes and DejaVu Sans stands in.
QString registerFontFaces(const QString& folder);

// The faces the windows ask for by name (Tahoma, Verdana, MS Sans Serif), with substitutes set
// once: a Tahoma-compatible face where one is installed, else DejaVu Sans.
void setUpFonts();

} // namespace kvq::platform
