#pragma once

#include "core/platform/FileLock.h"

#include <QString>
#include <QStringList>

class QRandomGenerator;

namespace kvq {

// Creates every missing folder of `path`, level by level from the left, "/" being the separator.
// False when the path is empty (or only a separator) or a level could not be created, for instance
// because a file of that name is in the way; levels made before the failure stay.
bool createFolderPath(const QString& path);

// Working folders are numbered 0 to 3998.
inline constexpr int WorkspaceNumberCount = 3999;

// "1234temp" for 1234.
QString workspaceFolderName(int number);

// `windowsDir` + "/" + the folder name.
QString workspacePath(const QString& windowsDir, int number);

// The close phase's folder steps: the folder is marked as the close phase has always marked it and
// removed when it is empty. A folder that cannot go (it still holds files) gets its owner's write
// permission back, so that the read-only mark never keeps the reader from deleting it. Returns
// whether the folder is gone.
bool removeWorkspaceFolder(const QString& path);

// This run's working folder, made and locked. The lock lasts as long as the object (and the process:
// the system lets go of it when the process ends however it ends), so that a later start can tell a
// folder in use from one a run left behind.
struct WorkspaceFolder {
    int number = -1;
    platform::FileLock lock;
};

// Makes a working folder under `windowsDir` with a number drawn from `generator`. Making the folder is
// the test of the draw: a number whose name is taken (by a folder, a file or a link) is drawn again,
// so two books starting at once never share a folder. After a bounded number of random draws it
// takes the first free number from a random starting point; when all are taken, or the folder cannot
// be made, it raises kvq::Error.
WorkspaceFolder makeWorkspaceFolder(QRandomGenerator& generator, const QString& windowsDir);

// Removes the working folders under `windowsDir` that no live run holds: what runs left behind when
// they ended without their close phase (a saved name, a fatal stop, a crash). Returns the paths
// removed.
QStringList removeAbandonedWorkspaces(const QString& windowsDir);

} // namespace kvq
