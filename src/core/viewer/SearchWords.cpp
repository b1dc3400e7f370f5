#include "core/viewer/SearchWords.h"

#include "core/viewer/SearchFolding.h"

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
        word.length = i - word.start;
        found.push_back(std::move(word));
    }
    return found;
}

std::string exactTerm(const QString& folded)
{
    return folded.toStdString();
}

std::string stemTerm(const QString& folded)
{
    // Stemming is the index's hottest step; one stemmer per thread keeps its tables warm.
    thread_local Xapian::Stem russian("russian");
    return "Z" + russian(folded.toStdString());
}

} // namespace kvq::search
