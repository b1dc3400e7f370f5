/*
 * Opens the input as a search index and runs six fixed queries over it; it passes only when any
 * refusal carries the damaged-index message and every page found has a name.
 */
#include "SearchIndexFuzzBody.h"

#include "core/platform/Error.h"
#include "core/viewer/SearchIndex.h"
#include "core/viewer/SearchQuery.h"

#include <memory>

namespace kvq::fuzz {

bool searchIndexOneInput(QByteArrayView data)
{
    std::unique_ptr<SearchIndex> index;
    try {
        index = SearchIndex::fromEntry(data);
    } catch (const Error& error) {
        // An Error with any other text counts as a broken rule, so the input is reported. An
        // exception that is not an Error leaves this function.
        return error.text() == SearchIndex::damagedMessage();
    }
    if (!index)
        return false; // an entry that is there is an index or is refused
    // The queries cover a single word, two words, a quoted phrase, and patterns with a trailing
    // star, one of them after a plain word.
    static const char* const queries[] = {"чай", "чаем самовар", "\"зелёный чай\"",
                                          "ёл*", "с*",           "дорога лес*"};
    for (const char* query : queries) {
        try {
            for (const SearchIndex::Page& page : index->find(SearchQuery(QString::fromUtf8(query)))) {
                if (page.page.isEmpty())
                    return false;
            }
        } catch (const Error& error) {
            // A damaged-index error during a search is accepted, and the next query still runs.
            if (error.text() != SearchIndex::damagedMessage())
                return false;
        }
    }
    return true;
}

} // namespace kvq::fuzz
