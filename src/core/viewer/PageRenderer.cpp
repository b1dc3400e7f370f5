#include "core/viewer/PageRenderer.h"

#include "core/package/Resources.h"
#include "core/viewer/RowByRowRewriter.h"
#include "core/viewer/SinglePassRewriter.h"

#include <QUrl>

namespace kvq {

PageRenderer::PageRenderer(QString readerName, QString executablePath)
    : m_readerName(std::move(readerName)), m_encodedPath(encodePath(executablePath)),
      m_addressPrefix(QStringLiteral("res://") + m_encodedPath + u'/'),
      m_onePass(nameStaysOutOfMatches(m_readerName))
{
}

QString PageRenderer::render(QByteArrayView storedPage) const
{
    if (m_onePass) {
        if (std::optional<QString> text = rewriteInOnePass(storedPage, m_readerName, m_addressPrefix))
            return std::move(*text);
    }
    return rewriteRowByRow(Resources::loadedText(storedPage), m_readerName, m_encodedPath);
}

QString PageRenderer::resourceAddress(const QString& executablePath, const QString& name)
{
    return QStringLiteral("res://") + encodePath(executablePath) + u'/' + name;
}

QString PageRenderer::encodePath(const QString& executablePath)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(executablePath, "/"));
}

} // namespace kvq
