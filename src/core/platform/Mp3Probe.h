#pragma once

#include <QString>
#include <QtGlobal>

namespace kvq::platform {

// Reads an MP3 recording through to its end with libmpg123: the exact length, which a streaming
// player may only know once it plays. Raises kvq::Error with the reason, in the reader's words, when
// the file is missing, unreadable, empty or holds no MPEG audio.
qint64 mp3LengthMs(const QString& path);

} // namespace kvq::platform
