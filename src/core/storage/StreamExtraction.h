#pragma once

#include <QString>

namespace kvq {

// Copies one stream of the book's storage into a file of its own. Opens the storage for exclusive
// access, and frees the target, the stream and the storage in that order before returning, so the
// next extraction can open the storage again.
// Returns false when the stream is missing (a storage that cannot be opened lacks every stream).
// Otherwise the target is created, or emptied when it exists, and the whole stream copied into it.
// Raises kvq::Error "Cannot create file <path>" when the target cannot be created, and an error
// naming the stream (or the target) when the stream cannot be read whole (or the target written);
// the target is then removed, so no half-written file stays behind.
bool extractStream(const QString& storagePath, const QString& streamName, const QString& targetPath);

} // namespace kvq
