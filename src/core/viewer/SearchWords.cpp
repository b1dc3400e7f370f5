/*
 * Splits text into words and turns folded words into the index's stem terms. A word begins at a
 * letter or digit and runs on through letters, digits and combining marks; the marks count in its
 * length but are left out of its folded form. stemTerm stems with the Russian stemmer, and each
 * thread keeps its own stemmer and cache of stems.
 */
#include "core/viewer/SearchWords.h"

#include "core/viewer/SearchFolding.h"

#include <QHash>
#include <xapian.h>

namespace kvq::search {

namespace {

bool isMark(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

} // namespace

std::vector<Word> words(QStringView text)
{
    std::vector<Word> found;
    qsizetype i = 0;
    while (i < text.size()) {
        // A mark cannot begin a word, so one standing alone is skipped.
        if (!text[i].isLetterOrNumber()) {
            ++i;
            continue;
        }
        Word word;
        word.start = i;
        while (i < text.size() && (text[i].isLetterOrNumber() || isMark(text[i]))) {
            if (!isMark(text[i]))
                word.folded += QChar(fold(text[i].unicode()));
            ++i;
        }
        // The length spans the marks as well, so start and length cover the word as the text shows
        // it.
        word.length = i - word.start;
        found.push_back(std::move(word));
    }
    return found;
}

std::string stemTerm(const QString& folded)
{
    thread_local Xapian::Stem russian("russian");
    thread_local QHash<QString, std::string> stems;
    if (const auto known = stems.constFind(folded); known != stems.cend())
        return *known;
    // A book's words are few beside its length; a runaway cache is dropped rather than grown.
    if (stems.size() > 200000)
        stems.clear();
    return *stems.insert(folded, russian(folded.toStdString()));
}

} // namespace kvq::search
