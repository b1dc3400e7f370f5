#pragma once

#include <QString>

namespace kvq {

// The reader's name stands in pages, titles and advert lines as this placeholder.
inline constexpr QStringView NamePlaceholder = u"<KvqUser>";

// Replaces every placeholder, in any letter case, by the reader's name. Text that the
// replacement inserts is not searched again, so a name that itself holds the placeholder stays.
QString replaceReaderName(QString text, const QString& readerName);

} // namespace kvq
