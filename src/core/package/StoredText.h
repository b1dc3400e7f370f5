#pragma once

#include <QByteArrayView>
#include <QChar>

namespace kvq::storedtext {

// Text as a book and an edition store it: a page, a settings file, the reader's notes. One rule for
// each, kept here so that the shell's readers and the edition builder's checks end a text and count
// its lines alike.

// A page ends at its first NUL byte; whatever follows is not part of it.
inline QByteArrayView beforeFirstNul(QByteArrayView stored)
{
    const qsizetype nul = stored.indexOf('\0');
    return nul >= 0 ? stored.first(nul) : stored;
}

namespace detail {
inline char16_t unit(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}
inline char16_t unit(QChar c)
{
    return c.unicode();
}
} // namespace detail

// One line of a text: its characters run from its start to `end`; the next line starts at `next`.
// `end == next` for a last line that no line end closes.
struct LineSpan {
    qsizetype end = 0;
    qsizetype next = 0;
};

// The line that starts at `from`. A CR, an LF or a CR LF ends a line (an LF CR is two ends). Works on
// bytes and on UTF-16 text alike.
template <class Text> LineSpan lineFrom(Text text, qsizetype from)
{
    const qsizetype size = text.size();
    for (qsizetype i = from; i < size; ++i) {
        const char16_t c = detail::unit(text[i]);
        if (c == u'\n')
            return {i, i + 1};
        if (c == u'\r')
            return {i, i + 1 < size && detail::unit(text[i + 1]) == u'\n' ? i + 2 : i + 1};
    }
    return {size, size};
}

// Calls line(begin, end) for every line of the text, in order, without its line end. A text that
// ends with a line end has no empty line after it; an empty text has no line.
template <class Text, class Line> void forEachLine(Text text, Line&& line)
{
    for (qsizetype from = 0; from < text.size();) {
        const LineSpan span = lineFrom(text, from);
        line(from, span.end);
        from = span.next;
    }
}

} // namespace kvq::storedtext
