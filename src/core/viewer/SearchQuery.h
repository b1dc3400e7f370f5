#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <string>
#include <vector>

namespace kvq {

// A reader's query to the word index: words, each finding its Russian forms ("чай" finds "чая",
// "чаем"); a phrase in quotes, its words next to each other in that order, each in any of its
// forms; a word ending in "*", every word that begins so. A page must hold every part. Letter case
// and "ё" are folded.
class SearchQuery {
public:
    explicit SearchQuery(QStringView text);

    struct Part {
        enum Kind { Word, Prefix, Phrase } kind = Word;
        QStringList words;              // folded
        std::vector<std::string> stems; // of each word, as the index keeps them
    };
    const std::vector<Part>& parts() const { return m_parts; }
    bool isEmpty() const { return m_parts.empty(); }

    // A place in a page's shown text where a part stands.
    struct Hit {
        qsizetype start = 0;
        qsizetype length = 0;
        std::size_t part = 0;
        std::size_t word = 0; // the number of its first word in the text
    };
    // Every place, in the text's order.
    std::vector<Hit> hitsIn(QStringView text) const;
    // The hit the snippet is taken round: the one with most other parts close by, the first of
    // equals. `hits` is not empty.
    static std::size_t best(const std::vector<Hit>& hits);

private:
    std::vector<Part> m_parts;
};

} // namespace kvq
