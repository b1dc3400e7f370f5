#include "core/viewer/SinglePassRewriter.h"

#include "core/package/Cp1251.h"
#include "core/viewer/PageScanner.h"

#include <algorithm>
#include <string_view>

namespace kvq {

namespace {

constexpr char16_t fold(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// A picture word, and where in it the pair stands that the scanner flags (the pair's second letter).
struct PictureWord {
    std::string_view lower;
    qsizetype flaggedAt;
};
constexpr PictureWord mainpic{"mainpic", 4};     // "np"
constexpr PictureWord navfonpic{"navfonpic", 6}; // "np"
constexpr PictureWord topfon{"topfon", 3};       // "pf"
constexpr PictureWord navpic{"navpic", 3};       // "vp"
constexpr std::string_view placeholder = "<kvquser>";

// Why one pass gives what the rows give. Each row only puts "res://", the book's path and "/" in
// front of what it matched, and writes the match in lower case. Matching ignores case, no word
// holds a double quote, "/" or a letter of "res", and the path is never searched, so an insertion
// can only split a later row's match, never make one. Words overlap in one way only: the last "n"
// of "topfon" can begin "navpic" or "navfonpic". The navfonpic row comes before the topfon row and
// splits that topfon; the navpic row comes after it and still finds its navpic. So the rows' result
// is every match in the stored text, except such a topfon, each with the address put in front.
class OnePass final : public pagescan::FlagHandler {
public:
    OnePass(QByteArrayView page, QStringView name, QStringView addressPrefix, pagescan::Width width)
        : m_width(width), m_in(reinterpret_cast<const unsigned char*>(page.data())), m_size(page.size()),
          m_storedSize(page.size()), m_name(name), m_address(addressPrefix),
          m_eventRoom(std::max(name.size(), addressPrefix.size() + qsizetype(navfonpic.lower.size())))
    {
    }

    std::optional<QString> run()
    {
        reserve(m_size + m_size / 8);
        char16_t* out = m_base;
        if (!pagescan::decode(reinterpret_cast<const char*>(m_in), m_storedSize, out, *this, m_width))
            return std::nullopt;
        m_written = out - m_base;
        if (m_size > 0 && m_in[m_size - 1] != '\n') {
            if (m_in[m_size - 1] != '\r')
                put(u'\r');
            put(u'\n');
        }
        m_out.resize(m_written);
        return std::move(m_out);
    }

    qsizetype handle(qsizetype at, char16_t*& out) override
    {
        m_written = out - m_base;
        m_at = at;
        reserve(m_written + (m_storedSize - at));
        const bool handled = handleFlag();
        out = m_base + m_written;
        return handled ? m_at : -1;
    }

private:
    enum class Outcome { NoMatch, Replaced, GiveUp };

    // Handles the flagged position m_at and moves m_at past what it consumed.
    bool handleFlag()
    {
        const qsizetype at = m_at;
        const unsigned char current = m_in[at];
        const unsigned char previous = at > 0 ? m_in[at - 1] : 0;
        if (current == 0) { // the page ends at its first NUL
            m_size = at;
            m_at = m_storedSize;
            return true;
        }
        if (previous == '\r' && current != '\n') { // a CR alone gets its LF
            put(u'\n');
            keepsOneForOneFrom(at);
        }
        if (current == '\n' && previous != '\r') { // an LF alone gets its CR
            put(u'\r');
            put(u'\n');
            m_at = at + 1;
            keepsOneForOneFrom(m_at);
            return true;
        }

        const char16_t first = fold(previous);
        const char16_t second = fold(current);
        if (first == u'"' && second == u'i' && at + 1 < m_size && fold(m_in[at + 1]) == u'm') {
            putAddress();
            keepsOneForOneFrom(at);
            put(u'i');
            put(u'm');
            m_at = at + 2;
            return true;
        }
        if (first == u'<' && second == u'k' && matches(at - 1, placeholder)) {
            if (!rewindTo(at - 1))
                return false;
            put(m_name);
            m_at = at - 1 + qsizetype(placeholder.size());
            keepsOneForOneFrom(m_at);
            return true;
        }

        Outcome word = Outcome::NoMatch;
        if (first == u'n' && second == u'p') {
            word = replace(mainpic, at);
            if (word == Outcome::NoMatch)
                word = replace(navfonpic, at);
        } else if (first == u'p' && second == u'f') {
            const qsizetype lastLetter = at - topfon.flaggedAt + qsizetype(topfon.lower.size()) - 1;
            if (!matches(lastLetter, navfonpic.lower))
                word = replace(topfon, at);
        } else if (first == u'v' && second == u'p') {
            word = replace(navpic, at);
        }
        if (word == Outcome::GiveUp)
            return false;
        if (word == Outcome::NoMatch) {
            put(cp1251::toUnicode(current));
            m_at = at + 1;
        }
        return true;
    }

    Outcome replace(const PictureWord& word, qsizetype flaggedAt)
    {
        const qsizetype start = flaggedAt - word.flaggedAt;
        if (!matches(start, word.lower))
            return Outcome::NoMatch;
        if (!rewindTo(start))
            return Outcome::GiveUp;
        putAddress();
        keepsOneForOneFrom(start);
        for (const char letter : word.lower)
            put(char16_t(letter));
        m_at = start + qsizetype(word.lower.size());
        return Outcome::Replaced;
    }

    bool matches(qsizetype at, std::string_view lower) const
    {
        if (at < 0 || at + qsizetype(lower.size()) > m_size)
            return false;
        for (std::size_t k = 0; k < lower.size(); ++k) {
            if (fold(m_in[at + qsizetype(k)]) != char16_t(lower[k]))
                return false;
        }
        return true;
    }

    // From input position `at` on, the output holds one character per byte (until the next
    // insertion); a match that begins there can take back what was written of it.
    void keepsOneForOneFrom(qsizetype at)
    {
        m_oneForOneIn = at;
        m_oneForOneOut = m_written;
    }
    bool rewindTo(qsizetype at)
    {
        if (at < m_oneForOneIn)
            return false;
        m_written = m_oneForOneOut + (at - m_oneForOneIn);
        return true;
    }

    void putAddress() { put(m_address); }
    void put(char16_t unit) { m_base[m_written++] = unit; }
    void put(QStringView text)
    {
        std::copy(text.utf16(), text.utf16() + text.size(), m_base + m_written);
        m_written += text.size();
    }

    // Room for `size` characters, the most one flag can add, and the decoder's overrun.
    void reserve(qsizetype size)
    {
        const qsizetype needed = size + m_eventRoom + 64;
        if (needed <= m_out.size())
            return;
        m_out.resize(std::max(needed, m_out.size() + m_out.size() / 2));
        m_base = reinterpret_cast<char16_t*>(m_out.data());
    }

    pagescan::Width m_width;
    const unsigned char* m_in;
    qsizetype m_size; // up to the first NUL, once it is seen
    qsizetype m_storedSize;
    QStringView m_name;
    QStringView m_address; // what goes in front of a match
    qsizetype m_eventRoom;
    QString m_out;
    char16_t* m_base = nullptr;
    qsizetype m_written = 0;
    qsizetype m_at = 0;
    qsizetype m_oneForOneIn = 0;
    qsizetype m_oneForOneOut = 0;
};

} // namespace

bool nameStaysOutOfMatches(QStringView readerName)
{
    constexpr std::u16string_view letters = u"\"imanpcvfot";
    return !readerName.isEmpty() && std::none_of(readerName.begin(), readerName.end(), [&](QChar c) {
        return letters.find(fold(c.unicode())) != std::u16string_view::npos;
    });
}

std::optional<QString> rewriteInOnePass(QByteArrayView storedPage, QStringView readerName,
                                        QStringView addressPrefix, pagescan::Width width)
{
    return OnePass(storedPage, readerName, addressPrefix, width).run();
}

} // namespace kvq
