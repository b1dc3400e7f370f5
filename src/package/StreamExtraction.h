#pragma once

#include <QString>

namespace kvq {

// Copies one stream of the book's storage into a file of its own. Opens the storage for exclusive
// access, and frees the target, the stream and the storage in that order before returning, so the
// next extraction can open the storage again.
// Returns false when the stream is missing (a storage that cannot be opened lacks every stream).
// Raises kvq::Error "Cannot create file <path>" when the target cannot be created, and an error
// naming the stream when it cannot be read whole. The target is written aside and put in place
// only when complete: after a failure no half-written target is left, and a file that was there
// before stays as it was.
bool extractStream(const QString& storagePath, const QString& streamName, const QString& targetPath);

} // namespace kvq
