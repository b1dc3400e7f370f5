#include "core/viewer/PageRenderer.h"

#include "core/package/Cp1251.h"
#include "core/package/Resources.h"
#include "core/viewer/NamePlaceholder.h"

#include <QUrl>
#include <optional>

namespace kvq {

namespace {

// A picture row finds `before` + `name`, in any letter case, and writes `before`, "res://", the
// book's path, "/" and `name` in lower case.
struct PictureRow {
    QStringView before;
    QStringView name;
};

// The rows after the reader's name, in their order.
constexpr PictureRow pictureRows[] = {
    {u"\"", u"im"},    // a double-quoted value beginning with "im": src="im006"
    {u"", u"mainpic"}, // the four named pictures, wherever they stand
    {u"", u"navfonpic"}, {u"", u"topfon"}, {u"", u"navpic"},
};

// While the rows run, the book's path is one character the text does not hold, so that no row
// looks into it: a folder named "navpic" must not break every address. Everything else, the
// reader's name and the words earlier rows wrote included, later rows do see. A page decodes to no
// private-use character, so only a name can hold them, and all 6400 only a name that long; for such
// a name the path goes in as it is.
std::optional<QChar> pathStandIn(const QString& text)
{
    for (char16_t c = 0xE000; c <= 0xF8FF; ++c) {
        if (!text.contains(QChar(c)))
            return QChar(c);
    }
    return std::nullopt;
}

} // namespace

PageRenderer::PageRenderer(const QString& readerName, const QString& executablePath)
    : m_nameText(nameAsPageText(readerName)), m_encodedPath(encodePath(executablePath))
{
}

// The rows' letters are ASCII, and outside ASCII only the long s and the Kelvin sign are the other
// case of an ASCII letter (s and k, which the picture rows lack and a page decodes to neither), so
// Qt's case-insensitive search finds exactly the rows' ASCII upper and lower case.
QString PageRenderer::render(QByteArrayView storedPage) const
{
    QString text = cp1251::decode(Resources::loadedText(storedPage));
    // The name goes in as text. It is not searched for the placeholder again; the picture rows do
    // look into it.
    text = replaceReaderName(std::move(text), m_nameText);
    const std::optional<QChar> standIn = pathStandIn(text);
    const QString path = standIn ? QString(*standIn) : m_encodedPath;
    for (const PictureRow& row : pictureRows) {
        const QString found = row.before.toString().append(row.name);
        const QString address =
            row.before.toString().append(u"res://").append(path).append(u'/').append(row.name);
        text.replace(found, address, Qt::CaseInsensitive);
    }
    if (standIn)
        text.replace(*standIn, m_encodedPath);
    return text;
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
