#pragma once

#include <QByteArrayView>

namespace kvq::fuzz {

// Writes `data` to a file and measures it as the greeting's recording. False when the probe breaks
// its word: a length that is not positive, an error that does not name the file, or an error of
// another kind than kvq::Error.
bool mp3ProbeOneInput(QByteArrayView data);

} // namespace kvq::fuzz
