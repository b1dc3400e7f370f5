#include "PageScan.h"

#include "EditionFolder.h"
#include "ParsedPage.h"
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
          m_lines(m_bytes), m_tree(m_bytes), m_isPicture(isPicture)
    {
    }

    PageFindings run()
    {
        readAccepted();
        readBase();
        scanLinks();
        scanFrames();
        scanRefresh();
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

    // What a comment holds the engine never shows nor follows.
    void warn(qsizetype position, const QString& code, const QString& text)
    {
        if (!m_tree.inComment(position))
            m_out.problems.append({Severity::Warning, {}, m_lines.lineAt(position), text, code});
    }
    int lineAt(qsizetype position) const { return m_lines.lineAt(position); }

    void readAccepted()
    {
        static const QRegularExpression directive(QStringLiteral("kavquill-build:\\s*accept\\s+([^\\n]*)"));
        static const QRegularExpression separator(QStringLiteral("[\\s,]+"));
        for (const ParsedPage::Comment& comment : m_tree.comments()) {
            for (auto it = directive.globalMatch(comment.text); it.hasNext();)
                m_out.accepted += it.next().captured(1).split(separator, Qt::SkipEmptyParts);
        }
    }

    // The first <base href> the page has sets where every relative address of it leads.
    void readBase()
    {
        for (const ParsedPage::Element& element : m_tree.elements()) {
            const ParsedPage::Attribute* href = element.tag == u"base" ? element.attribute(u"href") : nullptr;
            if (!href)
                continue;
            m_base = documentBase(href->value);
            if (!pagerules::isDocumentAddress(m_base))
                warn(element.offset, QStringLiteral("base"),
                     QStringLiteral("<base href=\"%1\">: every relative link of this page leads out of the "
                                    "book, to %2")
                         .arg(href->value, m_base.toString()));
            else if (m_base.path() != u"/")
                warn(element.offset, QStringLiteral("base"),
                     QStringLiteral("<base href=\"%1\">: every relative link of this page looks for a page "
                                    "under \"%2\", which the book does not have")
                         .arg(href->value, m_base.path().mid(1)));
            return;
        }
    }

    LinkTarget follow(const QString& href) const { return followPageLink(href, m_base); }

    void scanLinks()
    {
        for (const ParsedPage::Element& element : m_tree.elements()) {
            if (element.tag != u"a" && element.tag != u"area")
                continue;
            if (const ParsedPage::Attribute* href = element.attribute(u"href"))
                addLink(*href, PageFindings::Link::Source::Anchor, element.tag);
        }
    }

    void addLink(const ParsedPage::Attribute& attribute, PageFindings::Link::Source source,
                 const QString& tag)
    {
        const QString& target = attribute.value;
        // A double-quoted value beginning with "im", or one holding a picture word, is made a picture
        // address before the engine sees it.
        const bool madePictureAddress =
            (attribute.doubleQuoted && startsWithIm(target)) || containsPictureWord(target);
        const LinkTarget followed = madePictureAddress
                                        ? followAddress(pagerules::resourceAddress(QString(), target))
                                        : follow(target);
        PageFindings::Link link{target, lineAt(attribute.offset), followed, madePictureAddress, source, tag};
        m_out.links.append(link);
    }

    // The engine fills a frame by navigating it, and the book's view takes every navigation to a page
    // of the book as the reader's: the frame's page replaces the page that holds it.
    void scanFrames()
    {
        for (const ParsedPage::Element& element : m_tree.elements()) {
            if (element.tag != u"iframe" && element.tag != u"frame")
                continue;
            if (const ParsedPage::Attribute* src = element.attribute(u"src");
                src && !src->value.trimmed().isEmpty())
                addLink(*src, PageFindings::Link::Source::Frame, element.tag);
        }
    }

    // <meta http-equiv="refresh" content="2;url=p9">: after the delay the engine goes there by itself.
    void scanRefresh()
    {
        static const QRegularExpression content(
            QStringLiteral("^\\s*(\\d*)(?:\\.[\\d.]*)?\\s*(?:[;,]\\s*)?(?:url\\s*=\\s*)?(.*)$"),
            CaseInsensitive | QRegularExpression::DotMatchesEverythingOption);
        for (const ParsedPage::Element& element : m_tree.elements()) {
            const ParsedPage::Attribute* equiv =
                element.tag == u"meta" ? element.attribute(u"http-equiv") : nullptr;
            const ParsedPage::Attribute* value = equiv ? element.attribute(u"content") : nullptr;
            if (!value || equiv->value.trimmed().compare(u"refresh", Qt::CaseInsensitive) != 0)
                continue;
            const auto m = content.match(value->value);
            if (!m.hasMatch() || m.captured(1).isEmpty())
                continue; // the engine ignores a refresh without its delay
            QString url = m.captured(2).trimmed();
            if (url.size() >= 2 && (url.front() == u'"' || url.front() == u'\'') && url.back() == url.front())
                url = url.mid(1, url.size() - 2);
            if (url.isEmpty())
                continue; // the page reloads itself
            ParsedPage::Attribute target = *value;
            target.value = url;
            target.doubleQuoted = false;
            addLink(target, PageFindings::Link::Source::Refresh, element.tag);
            m_out.links.back().delaySeconds = m.captured(1).toInt();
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
            const bool shown = m_isPicture(name) && !m_tree.inComment(m.capturedStart());
            m_out.pictures.append({name.toLower(), m_lines.lineAt(m.capturedStart()), shown});
            if (m_isPicture(name))
                continue;
            if (const auto picture = numbered.match(value); picture.hasMatch())
                warn(m.capturedStart(), QStringLiteral("missing-picture"),
                     QStringLiteral("picture \"%1\" is not in the edition%2")
                         .arg(value, picture.capturedLength(2) && m_isPicture(picture.captured(1))
                                         ? QStringLiteral(" (a picture is named without extension: \"%1\")")
                                               .arg(picture.captured(1))
                                         : QString()));
            else
                warn(m.capturedStart(), QStringLiteral("im-value"),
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
            const bool shows = wholeValue && m_isPicture(name) && !m_tree.inComment(at);
            m_out.pictures.append({name, m_lines.lineAt(at), shows});
            if (!wholeValue)
                warn(at, QStringLiteral("picture-word"),
                     QStringLiteral("the word \"%1\" in \"%2\" is turned into a picture address")
                         .arg(name, wordText(at, end)));
            else if (!shows)
                warn(at, QStringLiteral("missing-picture"),
                     QStringLiteral("picture \"%1\" is not in the edition").arg(name));
        }
    }

    // Picture values the rows above leave alone: a picture name in single quotes or in none, and
    // addresses of things the book does not hold. Attributes as the engine reads them (a frame's
    // address is a frame's, judged above); url() in styles wherever it stands outside a comment.
    void scanPictureValues()
    {
        for (const ParsedPage::Element& element : m_tree.elements()) {
            if (element.tag == u"iframe" || element.tag == u"frame")
                continue;
            for (const ParsedPage::Attribute& a : element.attributes) {
                if (a.name != u"src" && a.name != u"background")
                    continue;
                const qsizetype at = a.offset;
                const bool singleQuoted = !a.doubleQuoted && quotedWith(at, '\'');
                judgePictureValue(at, a.value.trimmed(), a.doubleQuoted, singleQuoted, false);
            }
        }
        static const QRegularExpression cssUrl(
            QStringLiteral("\\burl\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"')]+))"), CaseInsensitive);
        if (!mayHold("url("))
            return;
        for (auto it = cssUrl.globalMatch(m_text, 0, QRegularExpression::NormalMatch, Unchecked);
             it.hasNext();) {
            const auto m = it.next();
            judgePictureValue(m.capturedStart(), captured(m, 1) + captured(m, 2) + captured(m, 3),
                              m.capturedStart(1) >= 0, m.capturedStart(2) >= 0, true);
        }
    }

    // Whether the value of the attribute whose name starts at a position is written in this quote.
    bool quotedWith(qsizetype nameAt, char quote) const
    {
        const qsizetype eq = m_bytes.indexOf('=', nameAt);
        if (eq < 0)
            return false;
        qsizetype at = eq + 1;
        while (at < m_bytes.size() &&
               (m_bytes[at] == ' ' || m_bytes[at] == '\t' || m_bytes[at] == '\r' || m_bytes[at] == '\n'))
            ++at;
        return at < m_bytes.size() && m_bytes[at] == quote;
    }

    void judgePictureValue(qsizetype at, const QString& value, bool doubleQuoted, bool singleQuoted,
                           bool inCss)
    {
        if (!doubleQuoted && startsWithIm(value)) {
            const QString written = singleQuoted ? u'\'' + value + u'\'' : value;
            warn(
                at, QStringLiteral("picture-quotes"),
                QStringLiteral("picture name %1 %2%3: the book shows no picture for it; write \"%4\"")
                    .arg(written,
                         singleQuoted ? QStringLiteral("in single quotes") : QStringLiteral("without quotes"),
                         inCss ? QStringLiteral(" in url()") : QString(), value));
            return;
        }
        if (value.isEmpty() || startsWithIm(value) || containsPictureWord(value) || hasScheme(value))
            return;
        warn(at, QStringLiteral("nothing-to-show"),
             QStringLiteral("\"%1\" is neither a picture of the edition nor a web address: the book "
                            "has nothing to show for it")
                 .arg(value));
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
            warn(m.capturedStart(), QStringLiteral("placeholder-entities"),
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
    ParsedPage m_tree;
    QUrl m_base; // empty: the page's own document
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

namespace {

// The length of the well-formed UTF-8 character of two to four bytes at a position, or 0.
int utf8CharacterAt(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    if (!length || at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    }
    return QByteArrayView(bytes.sliced(at, length)).isValidUtf8() ? length : 0;
}

// Three UTF-8 letters in a row: Russian in Windows-1251 makes one such pair now and then ("Т»"),
// never a run of them.
constexpr int Utf8RunLetters = 3;

} // namespace

EncodingFindings inspectEncoding(QByteArrayView bytes)
{
    EncodingFindings found;
    found.byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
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
    if (!found.utf8Line && firstHigh >= 0) {
        const qsizetype from = found.byteOrderMark ? 3 : firstHigh;
        for (qsizetype at = from; at < bytes.size() && !found.utf8RunLine;) {
            qsizetype end = at;
            int letters = 0;
            while (end < bytes.size()) {
                const int length = utf8CharacterAt(bytes, end);
                if (length) {
                    end += length;
                    ++letters;
                } else if (letters && static_cast<unsigned char>(bytes[end]) < 0x80 && bytes[end] != '\n' &&
                           bytes[end] != '\r' && bytes[end] != '<') {
                    ++end; // spaces and punctuation between the letters of one run
                } else {
                    break;
                }
            }
            if (letters >= Utf8RunLetters) {
                found.utf8RunLine = TextLines(bytes).lineAt(at);
                QString shown = cp1251::decode(bytes.sliced(at, std::min<qsizetype>(end - at, 24)));
                found.utf8RunShown = shown.trimmed() + (end - at > 24 ? QStringLiteral("…") : QString());
            }
            at = end > at ? end : at + 1;
        }
    }
    if (!found.utf8Line) {
        if (const qsizetype at = bytes.indexOf(char(cp1251::undefinedByte)); at >= 0)
            found.undefinedLine = TextLines(bytes).lineAt(at);
    }
    if (const qsizetype at = bytes.indexOf('\0'); at >= 0)
        found.nulLine = TextLines(bytes).lineAt(at);
    return found;
}

} // namespace kvq::builder
