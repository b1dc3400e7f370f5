#include "core/viewer/NamePlaceholder.h"

namespace kvq {

QString replaceReaderName(QString text, const QString& readerName)
{
    return text.replace(NamePlaceholder.toString(), readerName, Qt::CaseInsensitive);
}

} // namespace kvq
