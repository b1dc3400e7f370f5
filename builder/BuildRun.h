#pragma once

#include "Console.h"

#include <QString>
#include <QStringList>

namespace kvq::builder {

struct BuildRequest {
    QString editionPath;
    QString bookPath;
    QString shellPath; // as found by findShell
    bool strict = false;
    QStringList extras; // TYPE/NAME/LANGUAGE=FILE
};

struct BuildOutcome {
    bool written = false;
    QString editionId;
};

// One build as the command line runs it: the checks and their findings, then, when they pass, the
// edition's identifier (written into the folder when it has none) and the book. Nothing is written
// into the edition folder or to the book's place when a check fails. Raises kvq::Error when the book
// cannot be written.
BuildOutcome buildEdition(const BuildRequest& request, Console& console);

} // namespace kvq::builder
