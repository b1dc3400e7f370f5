#pragma once

#include <QString>
#include <QStringList>

namespace kvq::builder {

// What a reader's system needs to open a book. A book is the shell program with the edition
// appended, linked against the system's own Qt 6 (with its web engine), its media system and a few
// libraries, so the reader installs those once; the author tells them which.

// The Debian 12 packages, one for every library the shell links and for what it loads at run time:
// the X platform plugin, the SVG pictures of its buttons, the audio players of the greeting, a font
// with Cyrillic letters, and the desktop's opener of web and mail addresses.
QStringList readerPackages();

// The lines the builder prints after a build: the system, and the packages as one apt command.
QString readerRequirements();

} // namespace kvq::builder
