#pragma once

#include <QByteArrayView>

namespace kvq::fuzz {

// Reads `data` as a notes file. False when the reader loses or changes something: a line holding a
// line break, a letter of the file missing from the lines (read as UTF-8 when the file is valid
// UTF-8, as Windows-1251 otherwise), lines that saving and reading again do not give back, or lines
// that the notes window's text does not give back.
bool notesFileOneInput(QByteArrayView data);

} // namespace kvq::fuzz
