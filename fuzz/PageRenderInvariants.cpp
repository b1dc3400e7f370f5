#include "PageRenderInvariants.h"

#include "core/package/Cp1251.h"
#include "core/package/Resources.h"
#include "core/viewer/PageRules.h"

#include <QStringView>
#include <algorithm>
#include <utility>
#include <vector>

namespace kvq::fuzz {

namespace {

constexpr QStringView placeholder = u"<kvquser>";
constexpr QStringView quotedIm = u"\"im";
constexpr QStringView pictureWords[] = {u"mainpic", u"navfonpic", u"topfon", u"navpic"};
constexpr QStringView addressStart = u"res://";

char16_t foldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// Whether `lower` stands at `at`, in any ASCII letter case.
bool standsAt(QStringView text, qsizetype at, QStringView lower)
{
    if (at < 0 || at + lower.size() > text.size())
        return false;
    for (qsizetype k = 0; k < lower.size(); ++k) {
        if (foldAscii(text[at + k].unicode()) != lower[k].unicode())
            return false;
    }
    return true;
}

// Decoded through our own table, so the renderer's decoder is checked too.
QString decodeByTable(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text.append(QChar(cp1251::toUnicode(static_cast<unsigned char>(byte))));
    return text;
}

// The name as a page holds it: HTML's markup characters as character references, so that the
// name stays text.
QString asPageText(QStringView name)
{
    QString text;
    for (const QChar c : name) {
        if (c == u'<')
            text += u"&lt;";
        else if (c == u'>')
            text += u"&gt;";
        else if (c == u'&')
            text += u"&amp;";
        else if (c == u'"')
            text += u"&quot;";
        else if (c == u'\'')
            text += u"&#39;";
        else
            text += c;
    }
    return text;
}

// The placeholders, found left to right, each give way to the name; the name is not searched again.
QString withReaderName(QStringView page, QStringView name)
{
    QString text;
    for (qsizetype at = 0; at < page.size();) {
        if (standsAt(page, at, placeholder)) {
            text.append(name);
            at += placeholder.size();
        } else {
            text.append(page[at++]);
        }
    }
    return text;
}

// A placeholder that survives must overlap a name put in: lie around it (the name is part of the
// placeholder), or begin or end inside it; an empty name joins the text on either side. A name
// that holds "<" or ">" goes in as references and so makes none.
bool nameCanMakePlaceholder(const QString& name)
{
    QString folded = name;
    for (QChar& c : folded)
        c = QChar(foldAscii(c.unicode()));
    return folded.isEmpty() || folded.contains(u'<') || folded.contains(u'>') || placeholder.contains(folded);
}

} // namespace

QString checkRendering(QByteArrayView storedPage, const QString& readerName, const QString& executablePath,
                       const QString& rendered)
{
    const QStringView out(rendered);
    const QString nameText = asPageText(readerName);
    if (!nameCanMakePlaceholder(nameText)) {
        for (qsizetype at = 0; at < out.size(); ++at) {
            if (standsAt(out, at, placeholder))
                return QStringLiteral("a placeholder survives at %1").arg(at);
        }
    }

    const QString expected = withReaderName(decodeByTable(Resources::loadedText(storedPage)), nameText);
    if (expected.contains(addressStart))
        return {};

    // Take the addresses out, keeping where each stood and where its path lies in the output.
    const QString address = addressStart.toString() + pagerules::encodedBookPath(executablePath) + u'/';
    QString text;
    std::vector<qsizetype> addressedAt;
    std::vector<std::pair<qsizetype, qsizetype>> paths;
    qsizetype from = 0;
    for (qsizetype at = out.indexOf(addressStart); at >= 0; at = out.indexOf(addressStart, from)) {
        if (!out.sliced(at).startsWith(address))
            return QStringLiteral("the address at %1 does not hold the book's path").arg(at);
        text.append(out.sliced(from, at - from));
        addressedAt.push_back(text.size());
        paths.emplace_back(at + addressStart.size(), at + address.size() - 1);
        from = at + address.size();
    }
    text.append(out.sliced(from));
    if (text.size() != expected.size()) {
        return QStringLiteral("without its addresses the page is %1 characters long, not %2")
            .arg(text.size())
            .arg(expected.size());
    }

    std::vector<bool> matched(std::size_t(text.size()), false);
    for (const qsizetype at : addressedAt) {
        qsizetype length = 0;
        if (at > 0 && text[at - 1] == u'"' && QStringView(text).sliced(at).startsWith(quotedIm.sliced(1)))
            length = quotedIm.size() - 1;
        for (const QStringView word : pictureWords) {
            if (QStringView(text).sliced(at).startsWith(word))
                length = word.size();
        }
        if (length == 0)
            return QStringLiteral("the address at %1 stands in front of no picture in lower case").arg(at);
        std::fill_n(matched.begin() + at, length, true);
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t want =
            matched[std::size_t(i)] ? foldAscii(expected[i].unicode()) : expected[i].unicode();
        if (text[i].unicode() != want)
            return QStringLiteral("the text is changed at %1 (of the page without its addresses)").arg(i);
    }

    std::size_t nextPath = 0;
    for (qsizetype at = 0; at < out.size(); ++at) {
        while (nextPath < paths.size() && paths[nextPath].second <= at)
            ++nextPath;
        if (nextPath < paths.size() && at >= paths[nextPath].first)
            continue; // inside the book's path, which no row looks into
        if (standsAt(out, at, quotedIm))
            return QStringLiteral("a double quote and \"im\" at %1 got no address").arg(at);
        for (const QStringView word : pictureWords) {
            if (standsAt(out, at, word) && !out.first(at).endsWith(address))
                return QStringLiteral("the picture word %1 at %2 got no address").arg(word).arg(at);
        }
    }
    return {};
}

} // namespace kvq::fuzz
