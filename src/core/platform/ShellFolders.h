#pragma once

#include <QString>

namespace kvq::platform {

// The shell's own per-user folder: it holds the working folders of running books and the default
// notes files. $XDG_DATA_HOME/kavquill, created with mode 0700 when missing. Without a separator at
// the end; empty when no home folder can be found.
QString shellDataFolder();

// The settings store of the reader's choices: an ini file under the user's config folder.
QString readerSettingsFile();

// The running executable: the book file itself.
QString runningExecutablePath();

} // namespace kvq::platform
