#pragma once

#include <QString>
#include <QtGlobal>

namespace kvq::platform {

// Decodes an MP3 recording through to its end with libmpg123: the length the greeting's player plays,
// which a streaming player may only know once it has played it, and which headers and VBR tables
// often misstate. Raises kvq::Error with the reason, in the reader's words, when the file is missing,
// unreadable, empty, another kind of recording (WAV, Ogg...) or holds no MPEG audio.
qint64 mp3LengthMs(const QString& path);

} // namespace kvq::platform
