#pragma once

#include <QByteArrayView>
#include <algorithm>
#include <cstring>
#include <vector>

namespace kvq::builder {

// Line numbers of positions in a text, counted as the book's readers count them: a CR, an LF or a
// CR LF each end one line.
class TextLines {
public:
    explicit TextLines(QByteArrayView text)
    {
        // Found with the C library's fast search: every LF, and every CR that no LF follows.
        m_starts.push_back(0);
        const char* begin = text.data();
        const std::size_t size = std::size_t(text.size());
        for (const char* at = static_cast<const char*>(std::memchr(begin, '\n', size)); at;
             at = static_cast<const char*>(std::memchr(at + 1, '\n', size - std::size_t(at + 1 - begin))))
            m_starts.push_back(at + 1 - begin);
        const std::size_t lineFeeds = m_starts.size();
        for (const char* at = static_cast<const char*>(std::memchr(begin, '\r', size)); at;
             at = static_cast<const char*>(std::memchr(at + 1, '\r', size - std::size_t(at + 1 - begin)))) {
            if (at + 1 == begin + size || at[1] != '\n')
                m_starts.push_back(at + 1 - begin);
        }
        if (m_starts.size() > lineFeeds)
            std::inplace_merge(m_starts.begin(), m_starts.begin() + qsizetype(lineFeeds), m_starts.end());
    }

    // 1 for the first line.
    int lineAt(qsizetype position) const
    {
        return int(std::upper_bound(m_starts.begin(), m_starts.end(), position) - m_starts.begin());
    }

private:
    std::vector<qsizetype> m_starts;
};

} // namespace kvq::builder
