#include "core/viewer/PageText.h"

#include "core/package/Cp1251.h"
#include "core/package/StoredText.h"
#include "core/viewer/NamePlaceholder.h"
#include "core/viewer/PageRules.h"
#include "core/viewer/SearchFolding.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace kvq {

namespace {

char16_t lowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool isAsciiLetter(char16_t c)
{
    const char16_t l = lowerAscii(c);
    return l >= u'a' && l <= u'z';
}

bool isAsciiAlnum(char16_t c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// The elements whose content the reader does not see as page text.
constexpr std::u16string_view hiddenContent[] = {u"script", u"style", u"title", u"noscript"};

// Elements that stand on lines of their own, or part cells: the words on either side stay apart.
constexpr std::u16string_view blockElements[] = {
    u"address", u"article", u"aside",    u"blockquote", u"br",      u"caption", u"center", u"dd",   u"div",
    u"dl",      u"dt",      u"fieldset", u"figcaption", u"figure",  u"footer",  u"form",   u"h1",   u"h2",
    u"h3",      u"h4",      u"h5",       u"h6",         u"header",  u"hr",      u"li",     u"main", u"nav",
    u"ol",      u"option",  u"p",        u"pre",        u"section", u"table",   u"tbody",  u"td",   u"tfoot",
    u"th",      u"thead",   u"tr",       u"ul",         u"body",    u"html",    u"head"};

template <std::size_t N> bool among(std::u16string_view name, const std::u16string_view (&names)[N])
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

struct NamedReference {
    std::u16string_view name;
    char16_t character;
};

// The character references a book's pages use; an unknown one stays as written, as in a browser.
// Sorted by name.
constexpr NamedReference namedReferences[] = {
    {u"AMP", u'&'},      {u"GT", u'>'},       {u"LT", u'<'},       {u"QUOT", u'"'},     {u"acute", 0x00B4},
    {u"amp", u'&'},      {u"apos", u'\''},    {u"bdquo", 0x201E},  {u"brvbar", 0x00A6}, {u"bull", 0x2022},
    {u"cedil", 0x00B8},  {u"cent", 0x00A2},   {u"copy", 0x00A9},   {u"curren", 0x00A4}, {u"darr", 0x2193},
    {u"deg", 0x00B0},    {u"divide", 0x00F7}, {u"emsp", 0x2003},   {u"ensp", 0x2002},   {u"euro", 0x20AC},
    {u"frac12", 0x00BD}, {u"frac14", 0x00BC}, {u"frac34", 0x00BE}, {u"ge", 0x2265},     {u"gt", u'>'},
    {u"harr", 0x2194},   {u"hellip", 0x2026}, {u"iexcl", 0x00A1},  {u"infin", 0x221E},  {u"iquest", 0x00BF},
    {u"laquo", 0x00AB},  {u"larr", 0x2190},   {u"ldquo", 0x201C},  {u"le", 0x2264},     {u"lsaquo", 0x2039},
    {u"lsquo", 0x2018},  {u"lt", u'<'},       {u"macr", 0x00AF},   {u"mdash", 0x2014},  {u"micro", 0x00B5},
    {u"middot", 0x00B7}, {u"minus", 0x2212},  {u"nbsp", 0x00A0},   {u"ndash", 0x2013},  {u"ne", 0x2260},
    {u"not", 0x00AC},    {u"numero", 0x2116}, {u"ordf", 0x00AA},   {u"ordm", 0x00BA},   {u"para", 0x00B6},
    {u"plusmn", 0x00B1}, {u"pound", 0x00A3},  {u"prime", 0x2032},  {u"quot", u'"'},     {u"raquo", 0x00BB},
    {u"rarr", 0x2192},   {u"rdquo", 0x201D},  {u"reg", 0x00AE},    {u"rsaquo", 0x203A}, {u"rsquo", 0x2019},
    {u"sbquo", 0x201A},  {u"sect", 0x00A7},   {u"shy", 0x00AD},    {u"sup1", 0x00B9},   {u"sup2", 0x00B2},
    {u"sup3", 0x00B3},   {u"thinsp", 0x2009}, {u"times", 0x00D7},  {u"trade", 0x2122},  {u"uarr", 0x2191},
    {u"uml", 0x00A8},    {u"yen", 0x00A5},
};

// Written without the closing semicolon, these still count in page text, as in a browser.
constexpr std::u16string_view legacyReferences[] = {u"amp", u"lt",  u"gt", u"quot", u"nbsp", u"copy",
                                                    u"reg", u"AMP", u"LT", u"GT",   u"QUOT"};

const NamedReference* findReference(std::u16string_view name)
{
    const auto* end = std::end(namedReferences);
    const auto* found =
        std::lower_bound(std::begin(namedReferences), end, name,
                         [](const NamedReference& r, std::u16string_view n) { return r.name < n; });
    return found != end && found->name == name ? found : nullptr;
}

constexpr qsizetype placeholderSize = NamePlaceholderLower.size();

bool isPlaceholderAt(const unsigned char* p, qsizetype i, qsizetype end)
{
    if (end - i < placeholderSize || p[i] != '<')
        return false;
    // ASCII letters alone fold to the placeholder's; '<' and '>' are kept by the OR.
    for (qsizetype k = 1; k < placeholderSize; ++k) {
        if ((p[i + k] | 0x20) != static_cast<unsigned char>(NamePlaceholderLower[k]))
            return false;
    }
    return true;
}

// The page with the reader's name in place of each placeholder, as the renderer puts it in first.
void decodeWithName(QByteArrayView page, QStringView name, std::u16string& out)
{
    out.clear();
    out.reserve(std::size_t(page.size()) + 16);
    const auto* p = reinterpret_cast<const unsigned char*>(page.data());
    for (qsizetype i = 0; i < page.size(); ++i) {
        if (p[i] == '<' && isPlaceholderAt(p, i, page.size())) {
            out.append(reinterpret_cast<const char16_t*>(name.utf16()), std::size_t(name.size()));
            i += placeholderSize - 1;
            continue;
        }
        out.push_back(cp1251::toUnicode(p[i]));
    }
}

// A name that can be put in while the page is walked, without being written into the page first:
// letters outside ASCII, digits and spaces can neither make nor break markup, a character reference
// or a word of the renderer's picture rows.
bool putInWhileWalking(QStringView name)
{
    if (name.isEmpty())
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return c == u' ' || (c.isLetterOrNumber() && !isAsciiLetter(c.unicode()));
    });
}

// Thrown (and caught in extract) when a picture row of the renderer would change text the reader
// sees; such a page is rendered in full first.
struct VisibleRewrite {};

// The first letters of the picture words, by ASCII code: where the watch looks further.
constexpr std::array<bool, 128> pictureWordStarts = [] {
    std::array<bool, 128> starts{};
    for (const QLatin1StringView word : pagerules::PictureWords)
        starts[std::size_t(word.data()[0])] = true;
    return starts;
}();

// Walks the markup and hands every shown character to the sink, white space run together. The
// page is either its stored bytes (Windows-1251, the name put in where the placeholder stands) or
// UTF-16 text that holds the name already. Bytes below 0x80 are ASCII, and Windows-1251 keeps the
// no-break space and the soft hyphen at their Unicode values, so the markup is read alike in both.
template <class Unit, class Sink> class Walker {
public:
    Walker(const Unit* s, qsizetype n, Sink& sink, bool watchPictureRows, QStringView name = {})
        : m_s(s), m_n(n), m_sink(sink), m_watch(watchPictureRows), m_name(name)
    {
    }

    void run(QString* title)
    {
        qsizetype i = 0;
        while (i < m_n) {
            if (m_s[i] == '<' && putName(i)) {
                i += placeholderSize;
                continue;
            }
            if (m_s[i] == '<' && startsMarkup(i)) {
                i = markup(i, title);
                continue;
            }
            qsizetype j = i + 1;
            while (j < m_n && !(m_s[j] == '<' && startsMarkup(j)))
                ++j;
            text(i, j);
            i = j;
        }
    }

    // A run of text without markup: references decoded, white space run together.
    void text(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i < to;) {
            const Unit c = m_s[i];
            if (c >= 0x80 && c != 0xA0 && c != 0xAD) {
                // Neither markup, white space nor a picture row: the bulk of a Russian page, in one go.
                qsizetype j = i + 1;
                while (j < to && m_s[j] >= 0x80 && m_s[j] != 0xA0 && m_s[j] != 0xAD)
                    ++j;
                blankOrHidden(c);
                m_sink.putUnits(m_s + i, j - i);
                i = j;
                continue;
            }
            if (m_watch)
                watch(i, to);
            if (c == '<' && putName(i)) {
                i += placeholderSize;
                continue;
            }
            if (c == '&') {
                char16_t decoded = 0;
                const qsizetype next = reference(i, to, decoded);
                if (next > i) {
                    if (m_watch) {
                        for (qsizetype k = i + 1; k < next; ++k)
                            watch(k, to);
                    }
                    shownChar(decoded);
                    i = next;
                    continue;
                }
            }
            shown(c);
            ++i;
        }
    }

private:
    static bool isWhiteUnit(char32_t c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0xA0;
    }

    template <class C> bool blankOrHidden(C c)
    {
        if (isWhiteUnit(char32_t(c))) {
            m_space = true;
            return true;
        }
        if (char32_t(c) == 0xAD) // a soft hyphen shows only where a line breaks
            return true;
        if (m_space && m_any)
            m_sink.put(u' ');
        m_space = false;
        m_any = true;
        return false;
    }

    void shown(Unit c)
    {
        if (!blankOrHidden(c))
            m_sink.putUnit(c);
    }

    void shownChar(char16_t c)
    {
        if (!blankOrHidden(c))
            m_sink.put(c);
    }

    // The reader's name where the placeholder stands in the stored bytes.
    bool putName(qsizetype i)
    {
        if constexpr (sizeof(Unit) != 1) {
            return false;
        } else {
            if (!isPlaceholderAt(m_s, i, m_n))
                return false;
            for (QChar c : m_name)
                shownChar(c.unicode());
            return true;
        }
    }

    // The renderer's picture rows rewrite a double quote followed by "im" and the named pictures
    // wherever they stand; in shown text that changes what the reader sees.
    void watch(qsizetype i, qsizetype to)
    {
        const char16_t l = lowerAscii(char16_t(m_s[i]));
        if (l == u'"' && startsWith(i + 1, to, pagerules::NumberedPicturePrefix))
            throw VisibleRewrite{};
        if (l < pictureWordStarts.size() && pictureWordStarts[l]) {
            for (const QLatin1StringView word : pagerules::PictureWords) {
                if (startsWith(i, to, word))
                    throw VisibleRewrite{};
            }
        }
    }

    // Whether the page at `at` begins with `word` (ASCII, lower case), letter case aside.
    bool startsWith(qsizetype at, qsizetype end, std::u16string_view word) const
    {
        return startsWithWord(at, end, word);
    }
    bool startsWith(qsizetype at, qsizetype end, QLatin1StringView word) const
    {
        return startsWithWord(at, end, word);
    }
    template <class Word> bool startsWithWord(qsizetype at, qsizetype end, Word word) const
    {
        if (end - at < qsizetype(word.size()))
            return false;
        for (qsizetype k = 0; k < qsizetype(word.size()); ++k) {
            if (lowerAscii(char16_t(m_s[at + k])) != char16_t(word.data()[k]))
                return false;
        }
        return true;
    }

    bool startsMarkup(qsizetype i) const
    {
        if (i + 1 >= m_n)
            return false;
        const char16_t next = char16_t(m_s[i + 1]);
        return isAsciiLetter(next) || next == u'/' || next == u'!' || next == u'?';
    }

    // Markup from the '<' at i; returns where the text goes on.
    qsizetype markup(qsizetype i, QString* title)
    {
        if (startsWith(i + 1, m_n, u"!--")) {
            if (startsWith(i + 4, m_n, u">"))
                return i + 5;
            if (startsWith(i + 4, m_n, u"->"))
                return i + 6;
            for (qsizetype k = i + 4; k + 2 < m_n; ++k) {
                if (m_s[k] == '-' && m_s[k + 1] == '-' && m_s[k + 2] == '>')
                    return k + 3;
            }
            return m_n; // a comment left open hides the rest of the page
        }
        const bool closing = m_s[i + 1] == '/';
        qsizetype k = i + (closing ? 2 : 1);
        std::u16string name;
        while (k < m_n && isAsciiAlnum(char16_t(m_s[k])) && name.size() < 12)
            name.push_back(lowerAscii(char16_t(m_s[k++])));
        const qsizetype end = tagEnd(k);
        if (among(name, blockElements))
            m_space = true;
        if (closing || !among(name, hiddenContent))
            return end;
        // Hidden content runs to the element's end tag; a title is kept aside.
        const qsizetype close = endTag(end, name);
        if (name == u"title" && title && title->isEmpty())
            *title = titleText(end, close);
        return close;
    }

    // Past the '>' that ends the tag whose attributes begin at k; quoted values may hold a '>'.
    qsizetype tagEnd(qsizetype k) const
    {
        bool valueNext = false;
        while (k < m_n) {
            const Unit c = m_s[k];
            if (c == '>')
                return k + 1;
            if ((c == '"' || c == '\'') && valueNext) {
                ++k;
                while (k < m_n && m_s[k] != c)
                    ++k;
                ++k;
                valueNext = false;
                continue;
            }
            if (c == '=')
                valueNext = true;
            else if (!isWhiteUnit(char32_t(c)))
                valueNext = false;
            ++k;
        }
        return m_n;
    }

    // Where "</name" begins at or after k (the end of the page when it never comes).
    qsizetype endTag(qsizetype k, std::u16string_view name) const
    {
        const qsizetype after = 2 + qsizetype(name.size());
        for (; k + 1 < m_n; ++k) {
            if (m_s[k] == '<' && m_s[k + 1] == '/' && startsWith(k + 2, m_n, name) &&
                !(k + after < m_n && isAsciiAlnum(char16_t(m_s[k + after]))))
                return k;
        }
        return m_n;
    }

    QString titleText(qsizetype from, qsizetype to) const;

    // A character reference at i: the index after it, with its character; i when there is none.
    qsizetype reference(qsizetype i, qsizetype to, char16_t& decoded) const
    {
        qsizetype k = i + 1;
        if (k < to && m_s[k] == '#') {
            ++k;
            const bool hex = k < to && lowerAscii(char16_t(m_s[k])) == u'x';
            if (hex)
                ++k;
            const qsizetype digitsFrom = k;
            char32_t value = 0;
            while (k < to) {
                const char16_t c = lowerAscii(char16_t(m_s[k]));
                int digit = -1;
                if (c >= u'0' && c <= u'9')
                    digit = c - u'0';
                else if (hex && c >= u'a' && c <= u'f')
                    digit = c - u'a' + 10;
                if (digit < 0)
                    break;
                value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(digit), 0x110000);
                ++k;
            }
            if (k == digitsFrom)
                return i;
            if (k < to && m_s[k] == ';')
                ++k;
            // Outside the first plane a character takes two units; the search keeps to one a
            // character, so such a one stands as the replacement character, as a broken one does.
            decoded = (value == 0 || value > 0xFFFF || (value >= 0xD800 && value <= 0xDFFF))
                          ? char16_t(0xFFFD)
                          : char16_t(value);
            return k;
        }
        std::u16string name;
        while (k < to && isAsciiAlnum(char16_t(m_s[k])) && name.size() <= 8)
            name.push_back(char16_t(m_s[k++]));
        const NamedReference* found = findReference(name);
        if (!found)
            return i;
        if (k < to && m_s[k] == ';') {
            decoded = found->character;
            return k + 1;
        }
        if (!among(std::u16string_view(name), legacyReferences))
            return i;
        decoded = found->character;
        return k;
    }

    const Unit* m_s;
    qsizetype m_n;
    Sink& m_sink;
    bool m_watch;
    QStringView m_name;
    bool m_space = false;
    bool m_any = false;
};

struct ShownSink {
    QString* out;
    void putUnit(unsigned char b) { out->append(QChar(cp1251::toUnicode(b))); }
    void putUnit(char16_t c) { out->append(QChar(c)); }
    template <class Unit> void putUnits(const Unit* units, qsizetype n)
    {
        for (qsizetype k = 0; k < n; ++k)
            putUnit(units[k]);
    }
    void put(char16_t c) { out->append(QChar(c)); }
    void clear() { out->clear(); }
};

template <class Unit, class Sink> QString Walker<Unit, Sink>::titleText(qsizetype from, qsizetype to) const
{
    QString title;
    ShownSink sink{&title};
    Walker<Unit, ShownSink> inner(m_s, m_n, sink, m_watch, m_name);
    inner.text(from, to);
    return title;
}

// Folded characters, one byte each while they have one; at the first that has none, everything
// so far moves to UTF-16.
class FoldedSink {
public:
    explicit FoldedSink(PageText::Folded* out, qsizetype expected) : m_out(out)
    {
        m_out->narrow.resize(std::max<qsizetype>(expected, 16));
        m_next = m_out->narrow.data();
        m_end = m_next + m_out->narrow.size();
    }
    ~FoldedSink() = default;

    // A page byte: its folded byte straight from a table of 256.
    void putUnit(unsigned char b)
    {
        const unsigned char folded = m_bytes[b];
        if (folded && !m_out->isWide)
            putNarrow(char(folded));
        else
            put(cp1251::toUnicode(b));
    }
    void putUnit(char16_t c) { put(c); }

    void putUnits(const char16_t* units, qsizetype n)
    {
        for (qsizetype k = 0; k < n; ++k)
            put(units[k]);
    }
    // Page bytes, straight through the table while each has a byte in the narrow form.
    void putUnits(const unsigned char* units, qsizetype n)
    {
        qsizetype k = 0;
        if (!m_out->isWide) {
            reserve(n);
            for (; k < n; ++k) {
                const unsigned char folded = m_bytes[units[k]];
                if (!folded)
                    break;
                *m_next++ = char(folded);
            }
        }
        for (; k < n; ++k)
            putUnit(units[k]);
    }

    void put(char16_t c)
    {
        const char16_t folded = search::fold(c);
        if (!m_out->isWide) {
            if (const unsigned char b = PageText::narrowByte(folded)) {
                putNarrow(char(b));
                return;
            }
            widen();
        }
        m_out->wide.append(QChar(folded));
    }

    void clear()
    {
        *m_out = PageText::Folded();
        m_out->narrow.resize(16);
        m_next = m_out->narrow.data();
        m_end = m_next + m_out->narrow.size();
    }

    // The narrow form cut to what was written.
    void finish()
    {
        if (!m_out->isWide)
            m_out->narrow.truncate(m_next - m_out->narrow.constData());
    }

private:
    // Room for n more bytes.
    void reserve(qsizetype n)
    {
        if (m_end - m_next >= n)
            return;
        const qsizetype used = m_next - m_out->narrow.constData();
        m_out->narrow.resize(std::max(used * 2, used + n));
        m_next = m_out->narrow.data() + used;
        m_end = m_out->narrow.data() + m_out->narrow.size();
    }

    void putNarrow(char b)
    {
        reserve(1);
        *m_next++ = b;
    }

    void widen()
    {
        finish();
        m_out->wide = cp1251::decode(m_out->narrow);
        m_out->narrow = QByteArray();
        m_out->isWide = true;
    }

    PageText::Folded* m_out;
    const std::array<unsigned char, 256>& m_bytes = PageText::foldedBytes();
    char* m_next = nullptr;
    char* m_end = nullptr;
};

std::unique_ptr<std::array<unsigned char, 0x10000>> makeNarrowTable()
{
    auto table = std::make_unique<std::array<unsigned char, 0x10000>>();
    table->fill(0);
    for (int b = 1; b < 256; ++b)
        (*table)[cp1251::toUnicode(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
    return table;
}

} // namespace

PageText::PageText(QString readerName, const QString& executablePath)
    : m_readerName(std::move(readerName)), m_renderer(m_readerName, executablePath)
{
}

unsigned char PageText::narrowByte(char16_t folded)
{
    static const std::unique_ptr<std::array<unsigned char, 0x10000>> table = makeNarrowTable();
    return (*table)[folded];
}

const std::array<unsigned char, 256>& PageText::foldedBytes()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[std::size_t(b)] = narrowByte(search::fold(cp1251::toUnicode(static_cast<unsigned char>(b))));
        return t;
    }();
    return table;
}

template <class Sink> void PageText::extract(QByteArrayView storedPage, Sink& sink, QString* title) const
{
    const QByteArrayView page = storedtext::beforeFirstNul(storedPage);
    // Pictures are named in attributes, which the reader does not see; a page whose shown text a
    // picture row does touch is walked again as the renderer writes it.
    try {
        if (putInWhileWalking(m_readerName)) {
            Walker<unsigned char, Sink> walker(reinterpret_cast<const unsigned char*>(page.data()),
                                               page.size(), sink, true, m_readerName);
            walker.run(title);
        } else {
            thread_local std::u16string decoded;
            decodeWithName(page, m_readerName, decoded);
            Walker<char16_t, Sink> walker(decoded.data(), qsizetype(decoded.size()), sink, true);
            walker.run(title);
        }
        return;
    } catch (const VisibleRewrite&) {
    }
    sink.clear();
    if (title)
        title->clear();
    const QString rendered = m_renderer.render(storedPage);
    Walker<char16_t, Sink> walker(reinterpret_cast<const char16_t*>(rendered.utf16()), rendered.size(), sink,
                                  false);
    walker.run(title);
}

PageText::Shown PageText::shown(QByteArrayView storedPage) const
{
    Shown result;
    ShownSink sink{&result.text};
    extract(storedPage, sink, &result.title);
    return result;
}

PageText::Folded PageText::folded(QByteArrayView storedPage) const
{
    Folded result;
    FoldedSink sink(&result, storedPage.size());
    QString title;
    extract(storedPage, sink, &title);
    sink.finish();
    result.title = title;
    return result;
}

} // namespace kvq
