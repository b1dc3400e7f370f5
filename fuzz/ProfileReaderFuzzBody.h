#pragma once

#include <QByteArrayView>

namespace kvq::fuzz {

// Reads `data` as a settings file and asks it for every section and key it names, and for the
// edition settings and the advert block. False when a rule of the reader is broken (a value longer
// than allowed, an integer read that disagrees with the integer syntax, an error of another kind).
bool profileReaderOneInput(QByteArrayView data);

} // namespace kvq::fuzz
