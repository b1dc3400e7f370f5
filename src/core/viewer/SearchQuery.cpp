/*
 * Parses a reader's query into parts and finds where they stand in a page's shown text. The
 * constructor walks the text once: a quoted run becomes a phrase of stems, and each other
 * space-separated token becomes word parts, whose last word is a prefix, kept unstemmed, when the
 * token ends in "*". hitsIn tries the parts in order at each word of the page and keeps the first
 * that matches there. best then takes those hits and picks the one with the most distinct parts
 * within NearWords words on either side.
 */
#include "core/viewer/SearchQuery.h"

#include "core/viewer/SearchWords.h"

#include <algorithm>
#include <set>

namespace kvq {

namespace {

// Parts this many words apart or closer count as near each other for the snippet.
constexpr std::size_t NearWords = 10;

} // namespace

SearchQuery::SearchQuery(QStringView text)
{
    const auto addWords = [this](QStringView piece, bool prefixLast) {
        const std::vector<search::Word> found = search::words(piece);
        for (std::size_t i = 0; i < found.size(); ++i) {
            const QString& folded = found[i].folded;
            // Over-long words are dropped because the index never holds them, and requiring one
            // would find no page.
            if (folded.size() > search::MaxWordLength)
                continue;
            const bool last = i + 1 == found.size();
            // Only the token's last word becomes a prefix: "кот-лов*" gives the word "кот" and the
            // prefix "лов", since "*" is no letter and never forms a word.
            if (prefixLast && last)
                m_parts.push_back({Part::Prefix, {folded}, {}});
            else
                m_parts.push_back({Part::Word, {folded}, {search::stemTerm(folded)}});
        }
    };
    qsizetype i = 0;
    while (i < text.size()) {
        // Either opening quote closes at either closing one, so «… " also ends a phrase.
        if (text[i] == u'"' || text[i] == u'«') {
            // A phrase runs to the closing quote, or to the end of an unclosed one.
            const qsizetype from = i + 1;
            qsizetype to = from;
            while (to < text.size() && text[to] != u'"' && text[to] != u'»')
                ++to;
            Part phrase{Part::Phrase, {}, {}};
            for (const search::Word& word : search::words(text.mid(from, to - from))) {
                if (word.folded.size() <= search::MaxWordLength) {
                    phrase.words << word.folded;
                    phrase.stems.push_back(search::stemTerm(word.folded));
                }
            }
            // A quoted run with no indexable word adds no part rather than an empty phrase.
            if (!phrase.words.isEmpty())
                m_parts.push_back(std::move(phrase));
            // For an unclosed quote `to` is text.size(), so i passes the end and parsing stops.
            i = to + 1;
            continue;
        }
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        // A token stops before an opening quote, so a phrase written right after a word still
        // opens.
        while (end < text.size() && !text[end].isSpace() && text[end] != u'"' && text[end] != u'«')
            ++end;
        const QStringView token = text.mid(i, end - i);
        addWords(token, token.endsWith(u'*'));
        i = end;
    }
}

std::vector<SearchQuery::Hit> SearchQuery::hitsIn(QStringView text) const
{
    std::vector<Hit> hits;
    if (m_parts.empty())
        return hits;
    const std::vector<search::Word> words = search::words(text);
    std::vector<std::string> stems(words.size());
    // A word's stem is made at most once, and only when some part is compared with it; an empty
    // slot means not yet stemmed.
    const auto stemOf = [&](std::size_t w) -> const std::string& {
        if (stems[w].empty())
            stems[w] = search::stemTerm(words[w].folded);
        return stems[w];
    };
    for (std::size_t w = 0; w < words.size(); ++w) {
        for (std::size_t p = 0; p < m_parts.size(); ++p) {
            const Part& part = m_parts[p];
            std::size_t span = 1;
            bool match = false;
            if (part.kind == Part::Prefix) {
                // A prefix compares folded letters, not stems, because the typed beginning is not
                // a whole word.
                match = words[w].folded.startsWith(part.words.front());
            } else {
                span = part.stems.size();
                // A part whose words would run past the text's last word cannot stand here.
                match = w + span <= words.size();
                for (std::size_t k = 0; match && k < span; ++k)
                    match = stemOf(w + k) == part.stems[k];
            }
            if (match) {
                const search::Word& last = words[w + span - 1];
                // The length runs from the first word's start to the last word's end, so a
                // phrase's hit covers the text between its words.
                hits.push_back({words[w].start, last.start + last.length - words[w].start, p, w});
                break; // one hit a place, the first part that stands there
            }
        }
    }
    return hits;
}

std::size_t SearchQuery::best(const std::vector<Hit>& hits)
{
    std::size_t bestHit = 0;
    std::size_t bestParts = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        // Hits are in word order, so `from` only moves forward, staying on the first hit at most
        // NearWords words before hits[i]: for hits at words 3, 12 and 20, the hit at 20 moves it
        // past 3 (3 + 10 < 20) to 12.
        while (hits[from].word + NearWords < hits[i].word)
            ++from;
        std::set<std::size_t> parts;
        for (std::size_t j = from; j < hits.size() && hits[j].word <= hits[i].word + NearWords; ++j)
            parts.insert(hits[j].part);
        // Strictly greater keeps the first of hits with equally many parts nearby.
        if (parts.size() > bestParts) {
            bestParts = parts.size();
            bestHit = i;
        }
    }
    return bestHit;
}

} // namespace kvq
