#pragma once

#include <QString>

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

// Draws a folder number from `generator` whose folder does not exist under `windowsDir` yet, so
// that two running books never share a working folder (a leftover folder of an earlier run is not
// reused either). After a bounded number of random draws it takes the first free number from a
// random starting point; when all are taken it raises kvq::Error.
int drawWorkspaceNumber(QRandomGenerator& generator, const QString& windowsDir);

} // namespace kvq
