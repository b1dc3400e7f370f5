#pragma once

#include <QStringView>
#include <algorithm>
#include <vector>

namespace kvq::builder {

// Line numbers of positions in a text, counted as the book's readers count them: a CR, an LF or a
// CR LF each end one line.
class TextLines {
public:
    explicit TextLines(QStringView text)
    {
        m_starts.push_back(0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (text[i] == u'\r' || text[i] == u'\n')
                m_starts.push_back(i + 1);
        }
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
