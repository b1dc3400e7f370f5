#pragma once

#include <QByteArrayView>
#include <QString>

namespace kvq {

// The reader's name stands in pages, titles and advert lines as this placeholder.
inline constexpr QStringView NamePlaceholder = u"<KvqUser>";

// The placeholder in lower case, as the bytes of a stored page hold it (it is ASCII): for readers
// that fold the page's ASCII letters themselves and look for it there.
inline constexpr QByteArrayView NamePlaceholderLower = "<kvquser>";
static_assert(
    [] {
        if (NamePlaceholderLower.size() != NamePlaceholder.size())
            return false;
        for (qsizetype i = 0; i < NamePlaceholder.size(); ++i) {
            const char16_t c = NamePlaceholder[i].unicode();
            if (NamePlaceholderLower[i] != char(c >= u'A' && c <= u'Z' ? c + 32 : c))
                return false;
        }
        return true;
    }(),
    "the lower-case placeholder is the placeholder in lower case");
// The word between the placeholder's angle brackets, lower case.
inline constexpr QByteArrayView NamePlaceholderWord =
    NamePlaceholderLower.sliced(1, NamePlaceholderLower.size() - 2);

// Replaces every placeholder, in any letter case, by the reader's name. Text that the
// replacement inserts is not searched again, so a name that itself holds the placeholder stays.
QString replaceReaderName(QString text, const QString& readerName);

// The reader's name as it goes into a page: text, whatever it holds. Each character that HTML
// reads as markup (< > & " ') is written as its character reference, so that a name never opens a
// tag, ends an attribute value or starts an entity, and the page shows the name as it was typed.
QString nameAsPageText(const QString& readerName);

} // namespace kvq
