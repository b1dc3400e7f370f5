#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kvq {

// The substitutions done as their table reads: the placeholder becomes the reader's name, then every
// double quote followed by "im" gets the book's path, then each picture word in turn becomes its
// address, every row over the text the rows before it left (the book's path they insert excepted).
// Takes the page with its line ends already as CR LF; right for any reader's name.
QString rewriteRowByRow(QByteArrayView page, QStringView readerName, QStringView encodedPath);

} // namespace kvq
