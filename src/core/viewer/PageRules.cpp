#include "core/viewer/PageRules.h"

#include <QUrlQuery>

namespace kvq::pagerules {

bool startsWithPicturePrefix(QStringView value)
{
    return value.startsWith(NumberedPicturePrefix, Qt::CaseInsensitive);
}

bool holdsPictureWord(QStringView text)
{
    for (const QLatin1StringView word : PictureWords) {
        if (text.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QUrl documentAddress()
{
    return QUrl(QLatin1StringView(DocumentScheme) + QStringLiteral("://book/"));
}

bool isDocumentAddress(const QUrl& url)
{
    const QUrl document = documentAddress();
    return url.scheme() == document.scheme() && url.host() == document.host();
}

QString reportedAddress(const QUrl& url)
{
    if (!isDocumentAddress(url))
        return url.toString();
    // Relative to the one document, whose address the rules know as the blank one.
    QString rest = url.path(QUrl::FullyDecoded).mid(1);
    if (url.hasQuery())
        rest += u'?' + url.query(QUrl::FullyDecoded);
    if (url.hasFragment())
        rest += u'#' + url.fragment(QUrl::FullyDecoded);
    return BlankAddress + rest;
}

QString resourceAddress(const QString& bookPath, const QString& name)
{
    return resourceAddressWithEncodedPath(encodedBookPath(bookPath), name);
}

QString resourceAddressWithEncodedPath(QStringView encodedPath, QStringView name)
{
    QString address = QLatin1StringView(ResourceScheme) + QStringLiteral("://");
    return address.append(encodedPath).append(u'/').append(name);
}

QString encodedBookPath(const QString& bookPath)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(bookPath, "/"));
}

QString addressedBookPath(const QString& bookPath)
{
    return u'/' + bookPath.sliced(bookPath.lastIndexOf(u'/') + 1);
}

std::optional<QUrl> desktopAddress(const QUrl& url)
{
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme == u"http" || scheme == u"https")
        return url;
    if (scheme != u"mailto")
        return std::nullopt;
    QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyEncoded)) {
        const QString name = QUrl::fromPercentEncoding(key.toLatin1()).toLower();
        if (name == u"attach" || name == u"attachment")
            query.removeAllQueryItems(key);
    }
    QUrl cleaned = url;
    cleaned.setQuery(query);
    return cleaned;
}

std::optional<ResourceRequest> readResourceAddress(const QUrl& url)
{
    if (url.scheme() != QLatin1StringView(ResourceScheme))
        return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    return ResourceRequest{path.first(slash), path.sliced(slash + 1)};
}

} // namespace kvq::pagerules
