#pragma once

#include <QByteArrayView>

namespace kvq::fuzz {

// Opens `data` as the book's word index entry, as a book opens its own, and searches it with
// queries of every kind. False when the index is refused with anything but the one message the
// reader is given for a damaged index, or when a page it answers with has no name.
bool searchIndexOneInput(QByteArrayView data);

} // namespace kvq::fuzz
