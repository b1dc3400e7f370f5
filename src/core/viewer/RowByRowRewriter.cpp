#include "core/viewer/RowByRowRewriter.h"

#include "core/package/Cp1251.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace kvq {

namespace {

char16_t foldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// The placeholder and the picture words are ASCII, and no character of Windows-1251 or of Unicode
// folds to one of their letters from outside ASCII, so ASCII folding is the whole of "any letter
// case" for them, on the stored bytes as on the decoded text.
char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}
char16_t unit(QChar c)
{
    return c.unicode();
}

// A lower-case ASCII word found in any letter case (Horspool).
class FoldedWord {
public:
    explicit FoldedWord(QLatin1StringView lower) : m_word(lower)
    {
        const qsizetype n = m_word.size();
        m_shift.fill(n);
        for (qsizetype i = 0; i + 1 < n; ++i) {
            const auto c = static_cast<unsigned char>(m_word[i].toLatin1());
            m_shift[c] = n - 1 - i;
            if (c >= 'a' && c <= 'z')
                m_shift[c - 32] = n - 1 - i;
        }
    }

    qsizetype size() const { return m_word.size(); }

    template <typename View> qsizetype find(View text, qsizetype from) const
    {
        const qsizetype n = m_word.size();
        for (qsizetype i = from; i + n <= text.size();) {
            const char16_t last = unit(text[i + n - 1]);
            if (foldAscii(last) == m_word[n - 1].unicode() && matchesAt(text, i))
                return i;
            i += last < 128 ? m_shift[last] : n;
        }
        return -1;
    }

private:
    template <typename View> bool matchesAt(View text, qsizetype at) const
    {
        for (qsizetype k = 0; k < m_word.size(); ++k) {
            if (foldAscii(unit(text[at + k])) != m_word[k].unicode())
                return false;
        }
        return true;
    }

    QLatin1StringView m_word;
    std::array<qsizetype, 128> m_shift{};
};

// Whether any of the picture words occurs anywhere in the text: one pass (Horspool over the set,
// on the last six letters of each word) instead of one per word, for the common page that names no
// picture by word. Any hit, also one inside the book's path, sends the page through the exact rows.
class PictureWordFilter {
public:
    explicit PictureWordFilter(std::initializer_list<QLatin1StringView> words) : m_words(words)
    {
        m_shift.fill(window);
        for (const QLatin1StringView word : m_words) {
            const QLatin1StringView tail = word.last(window);
            for (qsizetype i = 0; i + 1 < window; ++i) {
                const auto c = static_cast<unsigned char>(tail[i].toLatin1());
                const qsizetype shift = window - 1 - i;
                m_shift[c] = std::min(m_shift[c], shift);
                if (c >= 'a' && c <= 'z')
                    m_shift[c - 32] = std::min(m_shift[c - 32], shift);
            }
        }
    }

    bool anyIn(QStringView text) const
    {
        for (qsizetype end = window - 1; end < text.size();) {
            const char16_t last = text[end].unicode();
            for (const QLatin1StringView word : m_words) {
                const qsizetype begin = end - word.size() + 1;
                if (begin >= 0 && endsWith(text, end, word))
                    return true;
            }
            end += last < 128 ? m_shift[last] : window;
        }
        return false;
    }

private:
    static constexpr qsizetype window = 6; // the shortest word

    static bool endsWith(QStringView text, qsizetype end, QLatin1StringView word)
    {
        for (qsizetype k = 0; k < word.size(); ++k) {
            if (foldAscii(text[end - k].unicode()) != word[word.size() - 1 - k].unicode())
                return false;
        }
        return true;
    }

    std::vector<QLatin1StringView> m_words;
    std::array<qsizetype, 128> m_shift{};
};

// The page while it is rewritten, and where the book's path stands in it. No row may find a picture
// word inside the path (a folder named "navpic" must not break every picture address); everything
// else that earlier rows inserted, later rows do see.
struct Rewritten {
    QString text;
    std::vector<std::pair<qsizetype, qsizetype>> paths; // [begin, end), ascending
};

void appendAddress(Rewritten& out, QStringView before, QStringView path, QStringView after)
{
    out.text.append(before);
    out.paths.emplace_back(out.text.size(), out.text.size() + path.size());
    out.text.append(path).append(after);
}

// Rows 1 and 2 in one pass: the stored page and the reader's name in the order row 1 leaves them are
// fed in, and every double quote followed by "im" in that text (across the seams too) gets the
// book's path between the two. The text goes straight from the stored bytes into the one output
// buffer: a whole decoded copy in between would cost as much again, for nothing.
class QuotedImWriter {
public:
    QuotedImWriter(QStringView path, qsizetype expectedSize) : m_path(path)
    {
        m_out.text.reserve(expectedSize);
    }

    void feed(QByteArrayView stored)
    {
        scan(stored, [this](QByteArrayView run) {
            // Decoded in slices, so no second buffer as large as the page is ever needed.
            constexpr qsizetype slice = 16 * 1024;
            for (qsizetype at = 0; at < run.size(); at += slice)
                m_out.text.append(cp1251::decode(run.sliced(at, std::min(slice, run.size() - at))));
        });
    }
    void feed(QStringView text)
    {
        scan(text, [this](QStringView run) { m_out.text.append(run); });
    }

    Rewritten finish() { return std::move(m_out); }

private:
    template <typename View, typename Append> void scan(View in, Append append)
    {
        qsizetype written = 0;
        qsizetype pos = 0;
        while (pos < in.size()) {
            if (m_seen == 0) {
                const qsizetype quote = in.indexOf('"', pos);
                if (quote < 0)
                    break;
                m_seen = 1;
                pos = quote + 1;
                continue;
            }
            const char16_t c = foldAscii(unit(in[pos]));
            if (m_seen == 1 && c == u'i') {
                m_seen = 2;
                ++pos;
                continue;
            }
            if (m_seen == 2 && c == u'm') {
                // The quote and the "i" are written by now, here or by an earlier feed; the "i"
                // gives way to the address, and "im" is written in lower case.
                append(in.sliced(written, pos - written));
                m_out.text.chop(1);
                appendAddress(m_out, u"res://", m_path, u"/im");
                written = ++pos;
                m_seen = 0;
                continue;
            }
            m_seen = 0; // this character may begin the next match
        }
        append(in.sliced(written));
    }

    QStringView m_path;
    Rewritten m_out;
    int m_seen = 0; // characters of a double quote and "im" seen so far
};

// Rows 3 to 6: every occurrence of a picture word outside the path becomes its resource address.
void rewriteWord(Rewritten& page, const FoldedWord& word, QStringView name, QStringView path)
{
    const QStringView in(page.text);
    std::size_t nextPath = 0;
    // The next occurrence at or after `from` that lies outside the path. A word holds no "/", and the
    // path stands between two "/", so an occurrence is either wholly inside the path or wholly outside.
    auto next = [&](qsizetype from) {
        for (qsizetype at = word.find(in, from); at >= 0; at = word.find(in, from)) {
            while (nextPath < page.paths.size() && page.paths[nextPath].second <= at)
                ++nextPath;
            if (nextPath == page.paths.size() || at < page.paths[nextPath].first)
                return at;
            from = page.paths[nextPath].second;
        }
        return qsizetype(-1);
    };
    qsizetype at = next(0);
    if (at < 0)
        return;

    Rewritten out;
    out.text.reserve(in.size() + in.size() / 16);
    std::size_t keptPaths = 0;
    qsizetype copied = 0;
    auto copyUpTo = [&](qsizetype end) {
        const qsizetype shift = out.text.size() - copied;
        for (; keptPaths < page.paths.size() && page.paths[keptPaths].second <= end; ++keptPaths)
            out.paths.emplace_back(page.paths[keptPaths].first + shift, page.paths[keptPaths].second + shift);
        out.text.append(in.sliced(copied, end - copied));
        copied = end;
    };
    for (; at >= 0; at = next(at + word.size())) {
        copyUpTo(at);
        appendAddress(out, u"res://", path, name);
        copied = at + word.size();
    }
    copyUpTo(in.size());
    page = std::move(out);
}

} // namespace

QString rewriteRowByRow(QByteArrayView pageText, QStringView readerName, QStringView encodedPath)
{
    // Row 1 on the stored bytes: the name goes in where the placeholder stood, and the name itself
    // is not searched again.
    static const FoldedWord placeholder(QLatin1StringView("<kvquser>"));
    QuotedImWriter rows12(encodedPath, pageText.size() + pageText.size() / 2 + 64);
    qsizetype from = 0;
    for (qsizetype at = placeholder.find(pageText, 0); at >= 0; at = placeholder.find(pageText, from)) {
        rows12.feed(pageText.sliced(from, at - from));
        rows12.feed(readerName);
        from = at + placeholder.size();
    }
    rows12.feed(pageText.sliced(from));
    Rewritten page = rows12.finish();

    struct PictureWord {
        FoldedWord word;
        QStringView address; // what follows the path: "/" and the word in lower case
    };
    static const std::array<PictureWord, 4> pictureWords = {
        PictureWord{FoldedWord(QLatin1StringView("mainpic")), u"/mainpic"},
        PictureWord{FoldedWord(QLatin1StringView("navfonpic")), u"/navfonpic"},
        PictureWord{FoldedWord(QLatin1StringView("topfon")), u"/topfon"},
        PictureWord{FoldedWord(QLatin1StringView("navpic")), u"/navpic"},
    };
    static const PictureWordFilter anyPictureWord({QLatin1StringView("mainpic"),
                                                   QLatin1StringView("navfonpic"),
                                                   QLatin1StringView("topfon"), QLatin1StringView("navpic")});
    if (!anyPictureWord.anyIn(page.text))
        return std::move(page.text);
    for (const PictureWord& picture : pictureWords)
        rewriteWord(page, picture.word, picture.address, encodedPath);
    return std::move(page.text);
}

} // namespace kvq
