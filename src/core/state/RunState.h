#pragma once

#include "core/settings/EditionSettings.h"

#include <QString>

namespace kvq {

// What the main window keeps for the whole run. The side windows and the page viewer are handed
// a reference; nothing reaches it through a global.
struct RunState {
    QString ReaderName;
    bool FirstRun = false;
    QString EditionId;
    QString WindowsDir; // the shell's own per-user folder, without a trailing separator
    QString Workspace;  // this run's working folder, without a trailing separator
    EditionSettings Settings;
    AdvertBlock Advert;
    QString WordPath;
    QString ExcelPath;
    QString StartPage;
    QString BookmarkPage;
    bool PageLoaded = false;
};

} // namespace kvq
