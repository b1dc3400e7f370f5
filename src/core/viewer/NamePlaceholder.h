#pragma once

#include <QString>

namespace kvq {

// The reader's name stands in pages, titles and advert lines as this placeholder.
inline constexpr QStringView NamePlaceholder = u"<KvqUser>";

// Replaces every placeholder, in any letter case, by the reader's name. Text that the
// replacement inserts is not searched again, so a name that itself holds the placeholder stays.
QString replaceReaderName(QString text, const QString& readerName);

// The reader's name as it goes into a page: text, whatever it holds. Each character that HTML
// reads as markup (< > & " ') is written as its character reference, so that a name never opens a
// tag, ends an attribute value or starts an entity, and the page shows the name as it was typed.
QString nameAsPageText(const QString& readerName);

} // namespace kvq
