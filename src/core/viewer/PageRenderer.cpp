#include "core/viewer/PageRenderer.h"

#include "core/package/Cp1251.h"
#include "core/package/Resources.h"
#include "core/viewer/NamePlaceholder.h"
#include "core/viewer/PageRules.h"

#include <array>
#include <optional>

namespace kvq {

namespace {

// A picture row finds `before` + `name`, in any letter case, and writes `before`, the resource
// address of `name` in lower case.
struct PictureRow {
    QLatin1StringView before;
    QLatin1StringView name;
};

// The rows after the reader's name, in their order: a double-quoted value beginning with the
// numbered pictures' prefix (src="im006"), then the picture words wherever they stand.
constexpr auto pictureRows = [] {
    std::array<PictureRow, 1 + pagerules::PictureWords.size()> rows{};
    rows[0] = {QLatin1StringView("\""), pagerules::NumberedPicturePrefix};
    for (std::size_t i = 0; i < pagerules::PictureWords.size(); ++i)
        rows[i + 1] = {QLatin1StringView(), pagerules::PictureWords[i]};
    return rows;
}();

// While the rows run, the book's path is one character the text does not hold, so that no row
// looks into it: a folder named like a picture word must not break every address. Everything else, the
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
    : m_nameText(nameAsPageText(readerName)), m_encodedPath(pagerules::encodedBookPath(executablePath))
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
    const QString address =
        pagerules::resourceAddressWithEncodedPath(standIn ? QString(*standIn) : m_encodedPath, QString());
    for (const PictureRow& row : pictureRows) {
        const QString before(row.before);
        text.replace(before + row.name, before + address + row.name, Qt::CaseInsensitive);
    }
    if (standIn)
        text.replace(*standIn, m_encodedPath);
    return text;
}

} // namespace kvq
