/*
 * Implements the book's address and page rules as free functions. They build and read resource
 * addresses, turn the view's document addresses back into the "about:blank" form the navigation
 * rules expect, and filter what may go to desktop programs. They also tell a picture's format from
 * its leading bytes, so a resource gets a matching content type; those checks look at no more than
 * a file's first kilobyte.
 */
#include "core/viewer/PageRules.h"

#include <QUrlQuery>
#include <algorithm>
#include <iterator>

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
    // Only scheme and host are compared, so any path, query or fragment under the document counts
    // as one of its relative links.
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
    // "/" stays unencoded, so the path keeps its segments; readResourceAddress later splits at the
    // last one.
    return QString::fromLatin1(QUrl::toPercentEncoding(bookPath, "/"));
}

QString addressedBookPath(const QString& bookPath)
{
    // With no "/" in the path, lastIndexOf gives -1, so the whole path follows the slash;
    // "/home/u/book.exe" becomes "/book.exe".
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
    // Keys are compared decoded and in lower case, so "ATTACH" is dropped too; queryItems returns
    // its own list, so removing items from the query does not disturb this loop.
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

namespace {

// Reads four bytes from at, the byte at at being the lowest, so 28 00 00 00 gives 40; the caller
// keeps at+3 in range, as pictureFormat does by requiring 18 bytes before reading at 14.
quint32 littleEndian32(QByteArrayView bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// An SVG document, with or without an XML declaration, comments or a document type before its root.
bool isSvg(QByteArrayView head)
{
    QByteArrayView text = head;
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    text = text.trimmed();
    if (text.startsWith("<svg"))
        return true;
    if (!text.startsWith("<?xml") && !text.startsWith("<!--") && !text.startsWith("<!DOCTYPE svg"))
        return false;
    // A prolog, comment or doctype alone is not enough; "<svg" must still appear somewhere within
    // the head, which pictureFormat cuts to 1024 bytes.
    return text.contains("<svg");
}

} // namespace

PictureFormat pictureFormat(QByteArrayView head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return PictureFormat::Png;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return PictureFormat::Gif;
    // The 16-byte minimum covers the tag at bytes 8 to 11 that sliced reads.
    if (head.size() >= 16 && head.startsWith("RIFF") && head.sliced(8, 4) == "WEBP")
        return PictureFormat::WebP;
    // The bitmap's info header has one of the sizes its versions define.
    if (head.size() >= 18 && head.startsWith("BM")) {
        const quint32 infoSize = littleEndian32(head, 14);
        if (infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 ||
            infoSize == 108 || infoSize == 124)
            return PictureFormat::Bmp;
    }
    // The four leading bytes must match, and the two bytes after them must not both be zero.
    if (head.size() >= 6 && head.startsWith(QByteArrayView("\0\0\1\0", 4)) && (head[4] != 0 || head[5] != 0))
        return PictureFormat::Icon;
    // Checked last, as the only test that reads text and scans for a tag.
    if (isSvg(head.first(std::min<qsizetype>(head.size(), 1024))))
        return PictureFormat::Svg;
    return PictureFormat::None;
}

namespace {

struct FormatInfo {
    PictureFormat format;
    const char* contentType;
};
constexpr FormatInfo Formats[] = {
    {PictureFormat::Jpeg, "image/jpeg"},   {PictureFormat::Png, "image/png"},
    {PictureFormat::Gif, "image/gif"},     {PictureFormat::WebP, "image/webp"},
    {PictureFormat::Bmp, "image/bmp"},     {PictureFormat::Icon, "image/x-icon"},
    {PictureFormat::Svg, "image/svg+xml"}, {PictureFormat::None, "text/html"},
};

const FormatInfo& info(PictureFormat format)
{
    for (const FormatInfo& i : Formats) {
        if (i.format == format)
            return i;
    }
    // None has its own row, which gives "text/html"; returning the last row makes any format
    // without a row get the same type.
    return Formats[std::size(Formats) - 1];
}

} // namespace

QByteArray resourceContentType(QByteArrayView bytes)
{
    // A resource shorter than a kilobyte is inspected whole; an empty one matches nothing, gives
    // None and so is served as "text/html".
    return QByteArray(info(pictureFormat(bytes.first(std::min<qsizetype>(bytes.size(), 1024)))).contentType);
}

} // namespace kvq::pagerules
