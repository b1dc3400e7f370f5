#pragma once

#include <QString>
#include <QStringView>

namespace kvq::search {

// What the book's search compares instead of a character: letter case is folded, and "ё" is taken
// for "е" (Russian prints the dots only now and then, so a reader types either for either). Every
// character folds to exactly one, so a position in folded text is the same position in the text.
char16_t fold(char16_t c);

QString fold(QStringView text);

// What the page view's own find compares instead of a character: letter case and the marks over or
// under a letter are set aside ("ё" is "е", "é" is "e"), as its collation at primary strength does;
// "й" stays a letter of its own, as Russian has it. The count of a hit's spellings before it must be taken so
// for the find to reach that hit.
char16_t findFold(char16_t c);
QString findFold(QStringView text);

// A query as the search takes it: folded, its white space run together into single spaces, with
// none at either end.
QString normalisedQuery(QStringView query);

} // namespace kvq::search
