#pragma once

#include "Console.h"

#include <QString>
#include <QStringList>

namespace kvq::builder {

struct BuildRequest {
    QString editionPath;
    QString bookPath;
    QString shellPath;  // as found by findShell
    QString playerPath; // as found by findPlayer: empty when there is none
    bool strict = false;
    QStringList extras; // TYPE/NAME/LANGUAGE=FILE
};

struct BuildOutcome {
    bool written = false;
    QString editionId;
};

// The checks alone, their findings printed as "EDITION/file:line: error|warning: text". True when
// nothing stops a build (no error, and no warning under strict).
bool checkEdition(const QString& editionPath, bool strict, Console& console);

// One build as the command line runs it: the checks and their findings, then, when they pass, the
// edition's identifier (written into the folder when it has none) and the book. Nothing is written
// into the edition folder or to the book's place when a check fails. Raises kvq::Error when the book
// cannot be written.
BuildOutcome buildEdition(const BuildRequest& request, Console& console);

} // namespace kvq::builder
