#include "core/viewer/NamePlaceholder.h"

namespace kvq {

QString replaceReaderName(QString text, const QString& readerName)
{
    return text.replace(NamePlaceholder.toString(), readerName, Qt::CaseInsensitive);
}

QString nameAsPageText(const QString& readerName)
{
    // Qt's escape covers < > & and the double quote; the apostrophe too, for single-quoted attributes.
    return readerName.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

} // namespace kvq
