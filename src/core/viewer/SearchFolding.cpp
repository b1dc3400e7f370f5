#include "core/viewer/SearchFolding.h"

#include <array>
#include <memory>

namespace kvq::search {

namespace {

std::unique_ptr<std::array<char16_t, 0x10000>> makeFoldTable()
{
    auto table = std::make_unique<std::array<char16_t, 0x10000>>();
    for (std::size_t c = 0; c < table->size(); ++c) {
        char16_t folded = QChar(char16_t(c)).toCaseFolded().unicode();
        if (folded == u'ё')
            folded = u'е';
        (*table)[c] = folded;
    }
    return table;
}

// Each character folded to exactly one: positions stay.
template <typename Fold> QString foldEach(QStringView text, Fold foldOne)
{
    QString folded(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = foldOne(text[i].unicode());
    return folded;
}

} // namespace

char16_t fold(char16_t c)
{
    // A table: the page index folds every character of the book.
    static const std::unique_ptr<std::array<char16_t, 0x10000>> table = makeFoldTable();
    return (*table)[c];
}

QString fold(QStringView text)
{
    return foldEach(text, [](char16_t c) { return fold(c); });
}

char16_t findFold(char16_t c)
{
    const QChar character(c);
    // "й" is a letter of its own to the page's find, though it is written as "и" with a breve.
    if (c == u'й' || c == u'Й')
        return u'й';
    if (character.decompositionTag() == QChar::Canonical) {
        const QString parts = character.decomposition();
        if (!parts.isEmpty())
            return QChar(parts.front()).toCaseFolded().unicode();
    }
    return character.toCaseFolded().unicode();
}

QString findFold(QStringView text)
{
    return foldEach(text, [](char16_t c) { return findFold(c); });
}

QString normalisedQuery(QStringView query)
{
    QString result;
    bool space = false;
    for (QChar c : query) {
        if (c.isSpace()) {
            space = !result.isEmpty();
            continue;
        }
        if (space)
            result += u' ';
        space = false;
        result += QChar(fold(c.unicode()));
    }
    return result;
}

} // namespace kvq::search
