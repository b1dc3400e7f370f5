#pragma once

#include <QString>
#include <QStringView>

namespace kvq::search {

// What the book's search compares instead of a character: letter case is folded, and "ё" is taken
// for "е" (Russian prints the dots only now and then, so a reader types either for either). Every
// character folds to exactly one, so a position in folded text is the same position in the text.
char16_t fold(char16_t c);

QString fold(QStringView text);

// A query as the search takes it: folded, its white space run together into single spaces, with
// none at either end.
QString normalisedQuery(QStringView query);

} // namespace kvq::search
