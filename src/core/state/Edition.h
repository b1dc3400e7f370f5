#pragma once

#include "core/settings/EditionSettings.h"

#include <QString>

namespace kvq {

// The edition as the create phase unpacked it: where this run keeps its files and what the edition's
// settings and advert say. The life cycle fills it in (the create phase, and the show phase's
// personalised texts); everyone else reads it.
struct Edition {
    QString id;
    QString dataFolder; // the shell's own per-user folder, without a trailing separator
    QString workspace;  // this run's working folder, without a trailing separator
    EditionSettings settings;
    AdvertBlock advert;
    QString wordPath;
    QString excelPath;
};

} // namespace kvq
