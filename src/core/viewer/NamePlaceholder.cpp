#include "core/viewer/NamePlaceholder.h"

namespace kvq {

QString replaceReaderName(QString text, const QString& readerName)
{
    return text.replace(NamePlaceholder.toString(), readerName, Qt::CaseInsensitive);
}

QString nameAsPageText(const QString& readerName)
{
    QString text;
    text.reserve(readerName.size());
    for (const QChar c : readerName) {
        switch (c.unicode()) {
        case u'<':
            text += u"&lt;";
            break;
        case u'>':
            text += u"&gt;";
            break;
        case u'&':
            text += u"&amp;";
            break;
        case u'"':
            text += u"&quot;";
            break;
        case u'\'':
            text += u"&#39;";
            break;
        default:
            text += c;
        }
    }
    return text;
}

} // namespace kvq
