#include "PageScan.h"

#include "EditionFolder.h"
#include "TextLines.h"
#include "core/package/Cp1251.h"
#include "core/viewer/NamePlaceholder.h"
#include "core/viewer/PageRules.h"

#include <QRegularExpression>
#include <QUrl>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace kvq::builder {

namespace {

using Severity = Problem::Severity;
constexpr auto CaseInsensitive = QRegularExpression::CaseInsensitiveOption;
// The scans run on a Latin-1 copy of the page, valid UTF-16 by its making: checking it again before
// every match would cost more than the match.
constexpr auto Unchecked = QRegularExpression::DontCheckSubjectStringMatchOption;

using pagerules::PictureWords;

// Where a byte string stands in another, from a position on; -1 when nowhere. The first byte is
// looked for with memchr, many times faster than a general search: in a page most bytes are Russian
// letters, and the needles here begin with ASCII that mostly stands in the markup.
qsizetype find(QByteArrayView haystack, QByteArrayView needle, qsizetype from)
{
    const char* begin = haystack.data();
    const char* end = begin + haystack.size();
    for (const char* at = begin + from; end - at >= needle.size();) {
        at = static_cast<const char*>(std::memchr(at, needle[0], std::size_t(end - at)));
        if (!at || end - at < needle.size())
            return -1;
        if (std::memcmp(at, needle.data(), std::size_t(needle.size())) == 0)
            return at - begin;
        ++at;
    }
    return -1;
}

// The name the book's picture scheme looks up for a value the renderer makes a resource address of.
QString resourceName(const QString& value)
{
    static const QString book = pagerules::resourceAddress(QStringLiteral("/book"), QString());
    const std::optional<pagerules::ResourceRequest> request =
        pagerules::readResourceAddress(QUrl(book + value));
    return request ? request->name : QString();
}

bool startsWithIm(QStringView value)
{
    return pagerules::startsWithPicturePrefix(value);
}

// A value holding a picture word is rewritten, and judged with the words.
bool containsPictureWord(QStringView value)
{
    return pagerules::holdsPictureWord(value);
}

bool hasScheme(const QString& value)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    return scheme.match(value).hasMatch();
}

// The run of characters around a position that belongs to one word of the text, for messages.
std::pair<qsizetype, qsizetype> wordAround(QByteArrayView bytes, qsizetype begin, qsizetype end)
{
    auto inWord = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' ||
               b == '-' || b == '.' || b >= 0xC0 || b == 0xA8 || b == 0xB8; // and the Russian letters
    };
    while (begin > 0 && inWord(bytes[begin - 1]))
        --begin;
    while (end < bytes.size() && inWord(bytes[end]))
        ++end;
    return {begin, end};
}

class PageScanner {
public:
    // The page's bytes as the book reads them, and the same with ASCII capitals made small.
    PageScanner(QByteArray bytes, QByteArray folded, const std::function<bool(const QString&)>& isPicture)
        : m_bytes(std::move(bytes)), m_folded(std::move(folded)), m_text(QString::fromLatin1(m_bytes)),
          m_lines(m_bytes), m_isPicture(isPicture)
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
    // The page's own text between two positions (the scans run on a byte-for-character copy).
    QString text(qsizetype from, qsizetype length) const
    {
        return cp1251::decode(QByteArrayView(m_bytes).sliced(from, length));
    }
    QString captured(const QRegularExpressionMatch& m, int n) const
    {
        return m.capturedStart(n) < 0 ? QString() : text(m.capturedStart(n), m.capturedLength(n));
    }
    bool mayHold(QByteArrayView foldedText) const { return find(m_folded, foldedText, 0) >= 0; }
    QString wordText(qsizetype begin, qsizetype end) const
    {
        const auto [from, to] = wordAround(m_bytes, begin, end);
        return text(from, to - from);
    }

    void warn(qsizetype position, const QString& text)
    {
        m_out.problems.append({Severity::Warning, {}, m_lines.lineAt(position), text});
    }

    void scanLinks()
    {
        static const QRegularExpression linkTag(QStringLiteral("<(?:a|area)\\b[^>]*>"), CaseInsensitive);
        static const QRegularExpression href(
            QStringLiteral("\\bhref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"), CaseInsensitive);
        if (!mayHold("<a"))
            return;
        for (auto tags = linkTag.globalMatch(m_text, 0, QRegularExpression::NormalMatch, Unchecked);
             tags.hasNext();) {
            const auto tag = tags.next();
            // Within the tag alone: a match on the whole page would check the whole page's text again.
            const qsizetype tagStart = tag.capturedStart();
            const auto value = href.match(tag.capturedView(), 0, QRegularExpression::NormalMatch, Unchecked);
            if (!value.hasMatch())
                continue;
            auto part = [&](int n) {
                return value.capturedStart(n) < 0
                           ? QString()
                           : text(tagStart + value.capturedStart(n), value.capturedLength(n));
            };
            const QString target = part(1) + part(2) + part(3);
            const bool madePictureAddress =
                (value.capturedStart(1) >= 0 && startsWithIm(target)) || containsPictureWord(target);
            const LinkTarget followed = madePictureAddress
                                            ? followAddress(pagerules::resourceAddress(QString(), target))
                                            : followPageLink(target);
            m_out.links.append(
                {target, m_lines.lineAt(tagStart + value.capturedStart()), followed, madePictureAddress});
        }
    }

    // Every double quote followed by the numbered pictures' prefix, in any letter case and wherever it
    // stands.
    void scanQuotedIm()
    {
        static const QString prefix = QRegularExpression::escape(QString(pagerules::NumberedPicturePrefix));
        static const QRegularExpression quotedIm(
            QStringLiteral("\"(") + prefix + QStringLiteral("[^\"'<>\\s]*)"), CaseInsensitive);
        static const QRegularExpression numbered(
            QStringLiteral("^(") + numberedPicturePattern() + QStringLiteral(")(\\..*)?$"), CaseInsensitive);
        static const QByteArray quotedPrefix = '"' + QByteArray(pagerules::NumberedPicturePrefix.data(),
                                                                pagerules::NumberedPicturePrefix.size());
        if (!mayHold(quotedPrefix))
            return;
        for (auto it = quotedIm.globalMatch(m_text, 0, QRegularExpression::NormalMatch, Unchecked);
             it.hasNext();) {
            const auto m = it.next();
            const QString value = captured(m, 1);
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
                     QStringLiteral("\"%1\" begins with \"%2\" and will be turned into a picture address")
                         .arg(value, pagerules::NumberedPicturePrefix));
        }
    }

    // The picture words, replaced wherever they stand, each row over the whole text: a word the row
    // before inserted is still there for the next one (so two words sharing a letter make two addresses). In
    // place of a whole value they name their picture; inside other text they break it.
    void scanPictureWords()
    {
        auto opensValue = [](char c) { return c == '"' || c == '\'' || c == '(' || c == '='; };
        auto closesValue = [](char c) {
            return c == '"' || c == '\'' || c == ')' || c == '>' || c == ' ' || c == '\t' || c == '\r' ||
                   c == '\n';
        };
        // Each word's every place in the text as the book reads it; words may overlap.
        std::vector<std::pair<qsizetype, QLatin1StringView>> found;
        for (const QLatin1StringView word : PictureWords) {
            const QByteArrayView needle(word.data(), word.size());
            for (qsizetype at = find(m_folded, needle, 0); at >= 0; at = find(m_folded, needle, at + 1))
                found.emplace_back(at, word);
        }
        std::sort(found.begin(), found.end());
        for (const auto& [at, word] : found) {
            const qsizetype end = at + word.size();
            const bool wholeValue =
                at > 0 && opensValue(m_bytes[at - 1]) && (end == m_bytes.size() || closesValue(m_bytes[end]));
            const QString name = QString(word);
            const bool shows = wholeValue && m_isPicture(name);
            m_out.pictures.append({name, m_lines.lineAt(at), shows});
            if (!wholeValue)
                warn(at, QStringLiteral("the word \"%1\" in \"%2\" is turned into a picture address")
                             .arg(name, wordText(at, end)));
            else if (!shows)
                warn(at, QStringLiteral("picture \"%1\" is not in the edition").arg(name));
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
            if (inCss ? !mayHold("url(") : !mayHold("src") && !mayHold("background"))
                continue;
            for (auto it = pattern->globalMatch(m_text, 0, QRegularExpression::NormalMatch, Unchecked);
                 it.hasNext();) {
                const auto m = it.next();
                const bool doubleQuoted = m.capturedStart(1) >= 0;
                const bool singleQuoted = m.capturedStart(2) >= 0;
                const QString value = captured(m, 1) + captured(m, 2) + captured(m, 3);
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
        static const QByteArray word = NamePlaceholderWord.toByteArray();
        static const QRegularExpression written(QStringLiteral("(?:&lt;|&#0*60;|&#x0*3c;|<)\\s*") +
                                                    QRegularExpression::escape(QString::fromLatin1(word)) +
                                                    QStringLiteral("\\s*(?:&gt;|&#0*62;|&#x0*3e;|>)"),
                                                CaseInsensitive);
        if (!mayHold(word))
            return;
        for (auto it = written.globalMatch(m_text, 0, QRegularExpression::NormalMatch, Unchecked);
             it.hasNext();) {
            const auto m = it.next();
            warn(m.capturedStart(),
                 QStringLiteral("the reader's name placeholder written as \"%1\" stays as it is; write %2")
                     .arg(captured(m, 0), NamePlaceholder.toString()));
        }
    }

    QByteArray m_bytes;
    QByteArray m_folded;
    // The bytes as characters one for one (Latin-1): every character the scans look for is ASCII, and
    // Windows-1251 keeps ASCII as it is, so positions here are positions in the page's text.
    QString m_text;
    TextLines m_lines;
    const std::function<bool(const QString&)>& m_isPicture;
    PageFindings m_out;
};

// ASCII capitals made small, byte for byte: the words and the placeholder searched are ASCII, and no
// other byte of Windows-1251 stands for one of their letters.
QByteArray foldAscii(QByteArrayView bytes)
{
    QByteArray folded(bytes.size(), Qt::Uninitialized);
    char* out = folded.data();
    qsizetype i = 0;
    // Eight bytes at a time: a byte gets 0x20 added when it is ASCII (high bit clear) and in 'A'..'Z'.
    constexpr std::uint64_t ones = 0x0101010101010101u;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, bytes.data() + i, 8);
        const std::uint64_t low = x & (0x7F * ones);
        const std::uint64_t atLeastA = low + (0x80 - 'A') * ones;
        const std::uint64_t aboveZ = low + (0x80 - 'Z' - 1) * ones;
        const std::uint64_t capital = atLeastA & ~aboveZ & ~x & (0x80 * ones);
        x |= capital >> 2;
        std::memcpy(out + i, &x, 8);
    }
    for (; i < bytes.size(); ++i) {
        const char c = bytes[i];
        out[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    return folded;
}

// Row 1 with an empty name: every placeholder, in any letter case, taken out in one pass from left to
// right; what the taking out joins is not searched again.
QByteArray withoutPlaceholders(QByteArrayView bytes, QByteArrayView folded)
{
    constexpr QByteArrayView placeholder = NamePlaceholderLower;
    QByteArray out;
    out.reserve(bytes.size());
    qsizetype from = 0;
    for (qsizetype at = find(folded, placeholder, 0); at >= 0; at = find(folded, placeholder, from)) {
        out.append(bytes.sliced(from, at - from));
        from = at + placeholder.size();
    }
    out.append(bytes.sliced(from));
    return out;
}

} // namespace

PageFindings scanPage(QByteArrayView stored, const std::function<bool(const QString&)>& isPicture)
{
    QByteArray bytes = storedtext::beforeFirstNul(stored).toByteArray();
    QByteArray folded = foldAscii(bytes);
    // Row 1 first, as the book does it; the name itself is left out, so it adds nothing.
    if (find(folded, NamePlaceholderLower, 0) >= 0) {
        bytes = withoutPlaceholders(bytes, folded);
        folded = foldAscii(bytes);
    }
    return PageScanner(std::move(bytes), std::move(folded), isPicture).run();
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
    // Russian text in Windows-1251 fails as UTF-8 at its first letter, so this costs next to nothing.
    if (firstHigh >= 0 && bytes.isValidUtf8())
        found.utf8Line = TextLines(bytes).lineAt(firstHigh);
    if (!found.utf8Line) {
        if (const qsizetype at = bytes.indexOf(char(cp1251::undefinedByte)); at >= 0)
            found.undefinedLine = TextLines(bytes).lineAt(at);
    }
    if (const qsizetype at = bytes.indexOf('\0'); at >= 0)
        found.nulLine = TextLines(bytes).lineAt(at);
    return found;
}

} // namespace kvq::builder
