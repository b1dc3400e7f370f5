#include "PageScan.h"

#include "TextLines.h"
#include "core/package/Cp1251.h"
#include "core/viewer/NamePlaceholder.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <array>
#include <utility>

namespace kvq::builder {

namespace {

using Severity = Problem::Severity;
constexpr auto CaseInsensitive = QRegularExpression::CaseInsensitiveOption;

// The picture words the book replaces wherever they stand, in the order it replaces them.
constexpr std::array<QLatin1StringView, 4> PictureWords = {
    QLatin1StringView("mainpic"), QLatin1StringView("navfonpic"), QLatin1StringView("topfon"),
    QLatin1StringView("navpic")};

// The name the book's picture scheme looks up for an address written as res://<book>/<value>: the
// last part of its path, without query or fragment.
QString resourceName(const QString& value)
{
    const QString path = QUrl(QStringLiteral("res:///book/") + value).path(QUrl::FullyDecoded);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool startsWithIm(QStringView value)
{
    return value.startsWith(u"im", Qt::CaseInsensitive);
}

// A value holding a picture word is rewritten, and judged with the words.
bool containsPictureWord(QStringView value)
{
    for (const QLatin1StringView word : PictureWords) {
        if (value.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool hasScheme(const QString& value)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    return scheme.match(value).hasMatch();
}

// The run of characters around a position that belongs to one word of the text, for messages.
QString wordAround(QStringView text, qsizetype begin, qsizetype end)
{
    auto inWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'; };
    while (begin > 0 && inWord(text[begin - 1]))
        --begin;
    while (end < text.size() && inWord(text[end]))
        ++end;
    return text.sliced(begin, end - begin).toString();
}

class PageScanner {
public:
    PageScanner(QString text, const std::function<bool(const QString&)>& isPicture)
        : m_text(std::move(text)), m_lines(m_text), m_isPicture(isPicture)
    {
    }

    PageFindings run()
    {
        scanLinks();
        scanQuotedIm();
        scanPictureWords();
        scanPictureValues();
        scanPlaceholderEntities();
        std::stable_sort(m_out.problems.begin(), m_out.problems.end(),
                         [](const Problem& a, const Problem& b) { return a.line < b.line; });
        return std::move(m_out);
    }

private:
    void warn(qsizetype position, const QString& text)
    {
        m_out.problems.append({Severity::Warning, {}, m_lines.lineAt(position), text});
    }

    void scanLinks()
    {
        static const QRegularExpression linkTag(QStringLiteral("<(?:a|area)\\b[^>]*>"), CaseInsensitive);
        static const QRegularExpression href(
            QStringLiteral("\\bhref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"), CaseInsensitive);
        for (auto tags = linkTag.globalMatch(m_text); tags.hasNext();) {
            const auto tag = tags.next();
            const auto value = href.match(m_text, tag.capturedStart(), QRegularExpression::NormalMatch);
            if (!value.hasMatch() || value.capturedStart() >= tag.capturedEnd())
                continue;
            const QString target = value.captured(1) + value.captured(2) + value.captured(3);
            const bool madePictureAddress =
                (value.capturedStart(1) >= 0 && startsWithIm(target)) || containsPictureWord(target);
            const LinkTarget followed = madePictureAddress ? followAddress(QStringLiteral("res:///") + target)
                                                           : followPageLink(target);
            m_out.links.append({target, m_lines.lineAt(value.capturedStart()), followed, madePictureAddress});
        }
    }

    // Every double quote followed by "im", in any letter case and wherever it stands.
    void scanQuotedIm()
    {
        static const QRegularExpression quotedIm(QStringLiteral("\"(im[^\"'<>\\s]*)"), CaseInsensitive);
        static const QRegularExpression numbered(QStringLiteral("^(im[0-9]{3})(\\..*)?$"), CaseInsensitive);
        for (auto it = quotedIm.globalMatch(m_text); it.hasNext();) {
            const auto m = it.next();
            const QString value = m.captured(1);
            const QString name = resourceName(value);
            m_out.pictures.append({name.toLower(), m_lines.lineAt(m.capturedStart()), m_isPicture(name)});
            if (m_isPicture(name))
                continue;
            if (const auto picture = numbered.match(value); picture.hasMatch())
                warn(m.capturedStart(),
                     QStringLiteral("picture \"%1\" is not in the edition%2")
                         .arg(value, picture.capturedLength(2) && m_isPicture(picture.captured(1))
                                         ? QStringLiteral(" (a picture is named without extension: \"%1\")")
                                               .arg(picture.captured(1))
                                         : QString()));
            else
                warn(m.capturedStart(),
                     QStringLiteral("\"%1\" begins with \"im\" and will be turned into a picture address")
                         .arg(value));
        }
    }

    // The picture words, replaced wherever they stand, each row over the whole text: a word the row
    // before inserted is still there for the next one (so "topfonavpic" holds two addresses). In place
    // of a whole value they name their picture; inside other text they break it.
    void scanPictureWords()
    {
        auto opensValue = [](QChar c) { return c == u'"' || c == u'\'' || c == u'(' || c == u'='; };
        auto closesValue = [](QChar c) {
            return c == u'"' || c == u'\'' || c == u')' || c == u'>' || c == u' ' || c == u'\t' ||
                   c == u'\r' || c == u'\n';
        };
        for (const QLatin1StringView word : PictureWords) {
            for (qsizetype at = m_text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
                 at = m_text.indexOf(word, at + word.size(), Qt::CaseInsensitive)) {
                const qsizetype end = at + word.size();
                const bool wholeValue = at > 0 && opensValue(m_text[at - 1]) &&
                                        (end == m_text.size() || closesValue(m_text[end]));
                const QString name = QString(word);
                const bool shows = wholeValue && m_isPicture(name);
                m_out.pictures.append({name, m_lines.lineAt(at), shows});
                if (!wholeValue)
                    warn(at, QStringLiteral("the word \"%1\" in \"%2\" is turned into a picture address")
                                 .arg(name, wordAround(m_text, at, end)));
                else if (!shows)
                    warn(at, QStringLiteral("picture \"%1\" is not in the edition").arg(name));
            }
        }
    }

    // Picture values the rows above leave alone: a picture name in single quotes or in none, and
    // addresses of things the book does not hold.
    void scanPictureValues()
    {
        static const QRegularExpression attribute(
            QStringLiteral("\\b(?:src|background)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
            CaseInsensitive);
        static const QRegularExpression cssUrl(
            QStringLiteral("\\burl\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"')]+))"), CaseInsensitive);
        for (const QRegularExpression* pattern : {&attribute, &cssUrl}) {
            const bool inCss = pattern == &cssUrl;
            for (auto it = pattern->globalMatch(m_text); it.hasNext();) {
                const auto m = it.next();
                const bool doubleQuoted = m.capturedStart(1) >= 0;
                const bool singleQuoted = m.capturedStart(2) >= 0;
                const QString value = m.captured(1) + m.captured(2) + m.captured(3);
                if (!doubleQuoted && startsWithIm(value)) {
                    const QString written = singleQuoted ? u'\'' + value + u'\'' : value;
                    warn(
                        m.capturedStart(),
                        QStringLiteral("picture name %1 %2%3: the book shows no picture for it; write \"%4\"")
                            .arg(written,
                                 singleQuoted ? QStringLiteral("in single quotes")
                                              : QStringLiteral("without quotes"),
                                 inCss ? QStringLiteral(" in url()") : QString(), value));
                    continue;
                }
                if (value.isEmpty() || startsWithIm(value) || containsPictureWord(value) || hasScheme(value))
                    continue;
                warn(m.capturedStart(),
                     QStringLiteral("\"%1\" is neither a picture of the edition nor a web address: the book "
                                    "has nothing to show for it")
                         .arg(value));
            }
        }
    }

    // Only the placeholder written literally is replaced; with entities it stays as text.
    void scanPlaceholderEntities()
    {
        static const QRegularExpression written(
            QStringLiteral("(?:&lt;|&#0*60;|&#x0*3c;|<)\\s*kvquser\\s*(?:&gt;|&#0*62;|&#x0*3e;|>)"),
            CaseInsensitive);
        for (auto it = written.globalMatch(m_text); it.hasNext();) {
            const auto m = it.next();
            warn(m.capturedStart(),
                 QStringLiteral("the reader's name placeholder written as \"%1\" stays as it is; write %2")
                     .arg(m.captured(0), NamePlaceholder.toString()));
        }
    }

    QString m_text;
    TextLines m_lines;
    const std::function<bool(const QString&)>& m_isPicture;
    PageFindings m_out;
};

int lineOfByte(QByteArrayView bytes, qsizetype position)
{
    int line = 1;
    for (qsizetype i = 0; i < position; ++i) {
        if (bytes[i] == '\r' && i + 1 < position && bytes[i + 1] == '\n')
            ++i;
        if (bytes[i] == '\r' || bytes[i] == '\n')
            ++line;
    }
    return line;
}

} // namespace

PageFindings scanPage(QByteArrayView stored, const std::function<bool(const QString&)>& isPicture)
{
    const qsizetype nul = stored.indexOf('\0');
    // Row 1 first, as the book does it; the name itself is left out, so it adds nothing.
    QString text = replaceReaderName(cp1251::decode(nul >= 0 ? stored.first(nul) : stored), QString());
    return PageScanner(std::move(text), isPicture).run();
}

EncodingFindings inspectEncoding(QByteArrayView bytes)
{
    EncodingFindings found;
    qsizetype firstHigh = -1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            firstHigh = i;
            break;
        }
    }
    if (firstHigh >= 0) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(bytes); // decode() is lazy: converting runs it
        if (!utf8.hasError())
            found.utf8Line = lineOfByte(bytes, firstHigh);
    }
    if (!found.utf8Line) {
        if (const qsizetype at = bytes.indexOf(char(cp1251::undefinedByte)); at >= 0)
            found.undefinedLine = lineOfByte(bytes, at);
    }
    if (const qsizetype at = bytes.indexOf('\0'); at >= 0)
        found.nulLine = lineOfByte(bytes, at);
    return found;
}

} // namespace kvq::builder
