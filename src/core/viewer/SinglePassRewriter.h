#pragma once

#include "core/viewer/PageScanner.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace kvq {

// Whether the reader's name can take no part in any match of the substitutions: it is not empty and
// holds neither a double quote nor a letter of "im" or of a picture word, in any case. A Russian
// name never does. Such a name keeps the text on either side of it apart, as the placeholder did,
// so every match can be found in the stored bytes themselves.
bool nameStaysOutOfMatches(QStringView readerName);

// The cut at the first NUL, the line ends, the decoding and every substitution in one pass over the
// page as stored, for a name that stays out of matches. Gives the same text as cutting, ending the
// lines with CR LF and rewriting row by row. Gives nothing if the page leads it somewhere that equality is
// not assured; the caller then goes row by row.
std::optional<QString> rewriteInOnePass(QByteArrayView storedPage, QStringView readerName,
                                        QStringView addressPrefix,
                                        pagescan::Width width = pagescan::widest());

} // namespace kvq
