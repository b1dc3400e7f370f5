#include "viewer/PageRenderer.h"

#include "package/Cp1251.h"
#include "package/NamePlaceholder.h"

#include <QUrl>

#include <array>
#include <utility>
#include <vector>

namespace kvq {

namespace {

char16_t foldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// A lower-case ASCII word found in any letter case (Horspool). No character outside ASCII folds to
// a letter of the picture words, so ASCII folding is the whole of "any letter case" here.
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

    qsizetype find(QStringView text, qsizetype from) const
    {
        const qsizetype n = m_word.size();
        const char16_t* data = text.utf16();
        for (qsizetype i = from; i + n <= text.size();) {
            const char16_t last = data[i + n - 1];
            if (foldAscii(last) == m_word[n - 1].unicode() && matchesAt(data + i))
                return i;
            i += last < 128 ? m_shift[last] : n;
        }
        return -1;
    }

private:
    bool matchesAt(const char16_t* at) const
    {
        for (qsizetype k = 0; k < m_word.size(); ++k) {
            if (foldAscii(at[k]) != m_word[k].unicode())
                return false;
        }
        return true;
    }

    QLatin1StringView m_word;
    std::array<qsizetype, 128> m_shift{};
};

// The page while it is rewritten, and where the book's path stands in it. No row may find a picture
// word inside the path (a folder named "navpic" must not break every picture address); everything
// else that earlier rows inserted, later rows do see.
struct Rewritten {
    QString text;
    std::vector<std::pair<qsizetype, qsizetype>> paths; // [begin, end), ascending
};

// Appends before + path + after and records where the path went.
void appendAddress(Rewritten& out, QStringView before, QStringView path, QStringView after)
{
    out.text.append(before);
    out.paths.emplace_back(out.text.size(), out.text.size() + path.size());
    out.text.append(path).append(after);
}

// Row 2: a double quote followed by "im". Quotes are found with the library's vectorised search.
Rewritten rewriteQuotedIm(QString text, QStringView path)
{
    Rewritten out;
    const QStringView in(text);
    qsizetype copied = 0;
    for (qsizetype q = in.indexOf(u'"'); q >= 0 && q + 2 < in.size(); q = in.indexOf(u'"', q + 1)) {
        if (foldAscii(in[q + 1].unicode()) != u'i' || foldAscii(in[q + 2].unicode()) != u'm')
            continue;
        if (out.text.isEmpty())
            out.text.reserve(in.size() + in.size() / 16);
        out.text.append(in.sliced(copied, q - copied));
        appendAddress(out, u"\"res://", path, u"/im");
        copied = q + 3;
        q += 2;
    }
    if (copied == 0) {
        out.text = std::move(text);
        return out;
    }
    out.text.append(in.sliced(copied));
    return out;
}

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

PageRenderer::PageRenderer(QString readerName, QString executablePath)
    : m_readerName(std::move(readerName)), m_encodedPath(encodePath(executablePath))
{
}

QString PageRenderer::render(QByteArrayView pageText) const
{
    return substitute(cp1251::decode(pageText));
}

QString PageRenderer::substitute(const QString& text) const
{
    Rewritten page = rewriteQuotedIm(replaceReaderName(text, m_readerName), m_encodedPath);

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
    for (const PictureWord& picture : pictureWords)
        rewriteWord(page, picture.word, picture.address, m_encodedPath);
    return std::move(page.text);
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
