#pragma once

#include <QByteArray>

namespace kvq {

// Gives a Flash movie the frame-control callbacks the greeting's video player calls (kvqPlay,
// kvqStop, kvqGoto, kvqFrame): a DoAction tag that registers them goes into its first frame. Only
// ActionScript 2 movies of version 8 or later can take it; those, movies that have the callbacks
// already, and anything that does not parse come back unchanged. A compressed movie comes back
// uncompressed.
QByteArray withFrameControl(const QByteArray& movie);

} // namespace kvq
