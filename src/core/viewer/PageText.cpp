#include "core/viewer/PageText.h"

#include "core/package/Cp1251.h"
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

bool isWhite(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == 0x00A0;
}

// Whether s[at..] begins with `word` (ASCII, lower case), letter case aside.
bool startsWith(const char16_t* s, qsizetype n, qsizetype at, std::u16string_view word)
{
    if (n - at < qsizetype(word.size()))
        return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (lowerAscii(s[at + qsizetype(k)]) != word[k])
            return false;
    }
    return true;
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

// The page with the reader's name in place of each placeholder, as the renderer puts it in first.
void decodeWithName(QByteArrayView stored, QStringView name, std::u16string& out)
{
    qsizetype end = stored.indexOf('\0');
    if (end < 0)
        end = stored.size();
    static constexpr char placeholder[] = "<kvquser>";
    out.clear();
    out.reserve(std::size_t(end) + 16);
    const auto* p = reinterpret_cast<const unsigned char*>(stored.data());
    for (qsizetype i = 0; i < end; ++i) {
        const unsigned char b = p[i];
        if (b == '<' && end - i >= 9) {
            // ASCII letters alone fold to the placeholder's; '<' and '>' are kept by the OR.
            bool match = true;
            for (int k = 1; k < 9 && match; ++k)
                match = (p[i + k] | 0x20) == static_cast<unsigned char>(placeholder[k]);
            if (match) {
                out.append(reinterpret_cast<const char16_t*>(name.utf16()), std::size_t(name.size()));
                i += 8;
                continue;
            }
        }
        out.push_back(cp1251::toUnicode(b));
    }
}

// Thrown (and caught in extract) when a picture row of the renderer would change text the reader
// sees; such a page is rendered in full first.
struct VisibleRewrite {};

constexpr std::u16string_view pictureWords[] = {u"mainpic", u"navfonpic", u"topfon", u"navpic"};

// Walks the markup and hands every shown character to the sink, white space run together.
template <class Sink> class Walker {
public:
    Walker(const char16_t* s, qsizetype n, Sink& sink, bool watchPictureRows)
        : m_s(s), m_n(n), m_sink(sink), m_watch(watchPictureRows)
    {
    }

    void run(QString* title)
    {
        qsizetype i = 0;
        while (i < m_n) {
            if (m_s[i] == u'<' && startsMarkup(i)) {
                i = markup(i, title);
                continue;
            }
            qsizetype j = i + 1;
            while (j < m_n && !(m_s[j] == u'<' && startsMarkup(j)))
                ++j;
            text(i, j);
            i = j;
        }
    }

    // A run of text without markup: references decoded, white space run together.
    void text(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i < to;) {
            const char16_t c = m_s[i];
            if (m_watch)
                watch(i, to);
            if (c == u'&') {
                char16_t decoded = 0;
                const qsizetype next = reference(i, to, decoded);
                if (next > i) {
                    if (m_watch) {
                        for (qsizetype k = i + 1; k < next; ++k)
                            watch(k, to);
                    }
                    shown(decoded);
                    i = next;
                    continue;
                }
            }
            shown(c);
            ++i;
        }
    }

private:
    void shown(char16_t c)
    {
        if (isWhite(c)) {
            m_space = true;
            return;
        }
        if (c == 0x00AD) // a soft hyphen shows only where a line breaks
            return;
        if (m_space && m_any)
            m_sink.put(u' ');
        m_space = false;
        m_any = true;
        m_sink.put(c);
    }

    void part() { m_space = true; }

    // The renderer's picture rows rewrite a double quote followed by "im" and the named pictures
    // wherever they stand; in shown text that changes what the reader sees.
    void watch(qsizetype i, qsizetype to)
    {
        const char16_t l = lowerAscii(m_s[i]);
        if (l == u'"' && startsWith(m_s, to, i + 1, u"im"))
            throw VisibleRewrite{};
        if (l == u'm' || l == u'n' || l == u't') {
            for (std::u16string_view word : pictureWords) {
                if (startsWith(m_s, to, i, word))
                    throw VisibleRewrite{};
            }
        }
    }

    bool startsMarkup(qsizetype i) const
    {
        if (i + 1 >= m_n)
            return false;
        const char16_t next = m_s[i + 1];
        return isAsciiLetter(next) || next == u'/' || next == u'!' || next == u'?';
    }

    // Markup from the '<' at i; returns where the text goes on.
    qsizetype markup(qsizetype i, QString* title)
    {
        if (startsWith(m_s, m_n, i + 1, u"!--")) {
            if (startsWith(m_s, m_n, i + 4, u">"))
                return i + 5;
            if (startsWith(m_s, m_n, i + 4, u"->"))
                return i + 6;
            for (qsizetype k = i + 4; k + 2 < m_n; ++k) {
                if (m_s[k] == u'-' && m_s[k + 1] == u'-' && m_s[k + 2] == u'>')
                    return k + 3;
            }
            return m_n; // a comment left open hides the rest of the page
        }
        const bool closing = m_s[i + 1] == u'/';
        qsizetype k = i + (closing ? 2 : 1);
        std::u16string name;
        while (k < m_n && isAsciiAlnum(m_s[k]) && name.size() < 12)
            name.push_back(lowerAscii(m_s[k++]));
        const qsizetype end = tagEnd(k);
        if (among(name, blockElements))
            part();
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
            const char16_t c = m_s[k];
            if (c == u'>')
                return k + 1;
            if ((c == u'"' || c == u'\'') && valueNext) {
                ++k;
                while (k < m_n && m_s[k] != c)
                    ++k;
                ++k;
                valueNext = false;
                continue;
            }
            if (c == u'=')
                valueNext = true;
            else if (!isWhite(c))
                valueNext = false;
            ++k;
        }
        return m_n;
    }

    // Where "</name" begins at or after k (the end of the page when it never comes).
    qsizetype endTag(qsizetype k, std::u16string_view name) const
    {
        for (; k + 1 < m_n; ++k) {
            if (m_s[k] == u'<' && m_s[k + 1] == u'/' && startsWith(m_s, m_n, k + 2, name) &&
                !isAsciiAlnum(k + 2 + qsizetype(name.size()) < m_n ? m_s[k + 2 + qsizetype(name.size())]
                                                                   : u' '))
                return k;
        }
        return m_n;
    }

    QString titleText(qsizetype from, qsizetype to) const;

    // A character reference at i: the index after it, with its character; i when there is none.
    qsizetype reference(qsizetype i, qsizetype to, char16_t& decoded) const
    {
        qsizetype k = i + 1;
        if (k < to && m_s[k] == u'#') {
            ++k;
            const bool hex = k < to && lowerAscii(m_s[k]) == u'x';
            if (hex)
                ++k;
            const qsizetype digitsFrom = k;
            char32_t value = 0;
            while (k < to) {
                const char16_t c = lowerAscii(m_s[k]);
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
            if (k < to && m_s[k] == u';')
                ++k;
            // Outside the first plane a character takes two units; the search keeps to one a
            // character, so such a one stands as the replacement character, as a broken one does.
            decoded = (value == 0 || value > 0xFFFF || (value >= 0xD800 && value <= 0xDFFF))
                          ? char16_t(0xFFFD)
                          : char16_t(value);
            return k;
        }
        while (k < to && isAsciiAlnum(m_s[k]) && k - i <= 8)
            ++k;
        const std::u16string_view name(m_s + i + 1, std::size_t(k - i - 1));
        const NamedReference* found = findReference(name);
        if (!found)
            return i;
        if (k < to && m_s[k] == u';') {
            decoded = found->character;
            return k + 1;
        }
        if (!among(name, legacyReferences))
            return i;
        decoded = found->character;
        return k;
    }

    const char16_t* m_s;
    qsizetype m_n;
    Sink& m_sink;
    bool m_watch;
    bool m_space = false;
    bool m_any = false;
};

struct ShownSink {
    QString* out;
    void put(char16_t c) { out->append(QChar(c)); }
    void clear() { out->clear(); }
};

template <class Sink> QString Walker<Sink>::titleText(qsizetype from, qsizetype to) const
{
    QString title;
    ShownSink sink{&title};
    Walker<ShownSink> inner(m_s, m_n, sink, m_watch);
    inner.text(from, to);
    return title;
}

std::unique_ptr<std::array<unsigned char, 0x10000>> makeNarrowTable()
{
    auto table = std::make_unique<std::array<unsigned char, 0x10000>>();
    table->fill(0);
    for (int b = 1; b < 256; ++b)
        (*table)[cp1251::toUnicode(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
    return table;
}

// Folded characters, one byte each while they have one; at the first that has none, everything
// so far moves to UTF-16.
struct FoldedSink {
    PageText::Folded* out;
    void put(char16_t c)
    {
        const char16_t folded = search::fold(c);
        if (!out->isWide) {
            if (const unsigned char b = PageText::narrowByte(folded)) {
                out->narrow.append(char(b));
                return;
            }
            out->wide = cp1251::decode(out->narrow);
            out->narrow = QByteArray();
            out->isWide = true;
        }
        out->wide.append(QChar(folded));
    }
    void clear() { *out = PageText::Folded(); }
};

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

template <class Sink> void PageText::extract(QByteArrayView storedPage, Sink& sink, QString* title) const
{
    thread_local std::u16string page;
    decodeWithName(storedPage, m_readerName, page);
    // Pictures are named in attributes, which the reader does not see; a page whose shown text a
    // picture row does touch is walked again as the renderer writes it.
    try {
        Walker<Sink> walker(page.data(), qsizetype(page.size()), sink, true);
        walker.run(title);
        return;
    } catch (const VisibleRewrite&) {
    }
    sink.clear();
    if (title)
        title->clear();
    const QString rendered = m_renderer.render(storedPage);
    Walker<Sink> walker(reinterpret_cast<const char16_t*>(rendered.utf16()), rendered.size(), sink, false);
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
    FoldedSink sink{&result};
    QString title;
    extract(storedPage, sink, &title);
    result.title = title;
    return result;
}

} // namespace kvq
