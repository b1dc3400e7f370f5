#pragma once

#include <QByteArrayView>
#include <QString>

namespace kvq::platform {

// Reading and writing the reader's own files with the system's reasons kept, so that a failure can
// be told to the reader in the reader's words.

// Replaces the content of the file at `path` with `bytes`, durably: the bytes go to a new file
// beside it, which is flushed to the disk and then renamed over the old one, and the folder is
// flushed so that the rename itself survives a power cut. At every moment the file holds either
// the whole old content or the whole new one; a write that fails leaves the old file as it was and
// nothing beside it. A new file gets the permissions the process's umask gives; a file that exists
// keeps its own. A path that is a symbolic link writes the file the link points to.
//
// Returns 0 when the new content is on the disk, else the error number (errno) of the step that
// failed. A process killed during the write leaves nothing beside the file where the file system
// has unnamed files (those Linux keeps on the disk: ext4, xfs, btrfs, tmpfs); elsewhere it may leave
// the new file under a hidden name, which removeLeftoverReplacements() clears.
int replaceFileDurably(const QString& path, QByteArrayView bytes);

// Removes what replacements of the file at `path` left beside it when their process was killed.
// Only for a file nobody else is replacing at the same time.
void removeLeftoverReplacements(const QString& path);

// Creates an empty file at `path` where nothing exists; what exists is never touched. Returns 0, or
// the error number: EEXIST when something is there already.
int createEmptyFile(const QString& path);

// The whole content of the file at `path`. Returns 0, or the error number of the failed call (EISDIR
// for a folder).
int readWholeFile(const QString& path, QByteArray& bytes);

} // namespace kvq::platform
