#pragma once

#include "core/package/StoredText.h"

#include <QByteArrayView>
#include <algorithm>
#include <vector>

namespace kvq::builder {

// Line numbers of positions in a text, counted as the book's readers count them (storedtext's line
// ends), looked up many times in one text.
class TextLines {
public:
    explicit TextLines(QByteArrayView text)
    {
        m_starts.push_back(0);
        for (qsizetype from = 0; from < text.size();) {
            const storedtext::LineSpan line = storedtext::lineFrom(text, from);
            if (line.end == line.next)
                break;
            m_starts.push_back(line.next);
            from = line.next;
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
