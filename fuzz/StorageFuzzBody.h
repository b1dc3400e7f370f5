#pragma once

#include <QByteArrayView>

namespace kvq::fuzz {

// Writes `data` to a file, opens it as the book's storage, walks every folder and reads every
// stream through the wrapper, and extracts the streams of the root. False when the wrapper breaks
// its word: a stream read that returns other than its size without an error, a folder that
// outlives the walk, or an error of another kind than kvq::Error.
bool storageOneInput(QByteArrayView data);

} // namespace kvq::fuzz
