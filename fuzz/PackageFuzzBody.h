#pragma once

#include <QByteArrayView>

namespace kvq::fuzz {

// Reads `data` as a book: the trailer, the directory, every entry's lookup and its bytes with their
// checksum. The same bytes go through a second time with the trailer's and the directory's
// checksums made right, so that mutations reach the directory behind them. False when the reader
// breaks its word: an entry that lookup does not find, a lookup that gives another entry than the
// one it should, bytes served outside the book or that fail their checksum without an error, or an
// error of another kind than kvq::Error.
bool packageOneInput(QByteArrayView data);

} // namespace kvq::fuzz
