#include "core/viewer/BookSearch.h"

#include "core/package/Resources.h"
#include "core/platform/Error.h"
#include "core/viewer/ScanningSearch.h"
#include "core/viewer/SearchFolding.h"
#include "core/viewer/SearchIndex.h"
#include "core/viewer/SearchQuery.h"

namespace kvq {

BookSearch::BookSearch(const Resources& resources, const QString& readerName, const QString& executablePath,
                       QObject* parent)
    : QObject(parent), m_resources(resources), m_text(readerName, executablePath),
      m_scan(std::make_unique<ScanningSearch>(resources, readerName, executablePath))
{
    connect(m_scan.get(), &ScanningSearch::ready, this, &BookSearch::ready);
    try {
        m_index = SearchIndex::open(resources.package());
    } catch (const Error& error) {
        fallBack(error.text());
    }
}

BookSearch::~BookSearch() = default;

void BookSearch::fallBack(const QString& why)
{
    m_index.reset();
    m_notice = why;
    m_scan->prepare();
}

void BookSearch::prepare()
{
    if (!m_index)
        m_scan->prepare();
}

bool BookSearch::isReady() const
{
    return m_index || m_scan->isReady();
}

std::vector<BookSearch::Page> BookSearch::find(const QString& query)
{
    std::vector<Page> pages;
    if (m_index) {
        try {
            for (SearchIndex::Page& page : m_index->find(SearchQuery(query)))
                pages.push_back({std::move(page.page), std::move(page.title)});
            return pages;
        } catch (const Error& error) {
            fallBack(error.text());
        }
    }
    for (ScanningSearch::PageMatches& page : m_scan->find(query))
        pages.push_back({std::move(page.page), std::move(page.title)});
    return pages;
}

BookSearch::PageHits BookSearch::hitsOn(const QString& page, const QString& query) const
{
    PageHits found;
    found.text = m_text.shown(m_resources.pageBytes(page)).text;
    if (m_index) {
        const std::vector<SearchQuery::Hit> hits = SearchQuery(query).hitsIn(found.text);
        for (const SearchQuery::Hit& hit : hits)
            found.hits.append({hit.start, hit.length});
        if (!hits.empty())
            found.best = qsizetype(SearchQuery::best(hits));
        return found;
    }
    // As the scan finds them: the query's letters anywhere, a hit that stands as a word preferred.
    const QString needle = search::normalisedQuery(query);
    if (needle.isEmpty())
        return found;
    const QString folded = search::fold(found.text);
    found.best = -1;
    for (qsizetype at = folded.indexOf(needle); at >= 0; at = folded.indexOf(needle, at + needle.size())) {
        const qsizetype end = at + needle.size();
        const bool whole = (at == 0 || !folded[at - 1].isLetterOrNumber()) &&
                           (end == folded.size() || !folded[end].isLetterOrNumber());
        if (whole && found.best < 0)
            found.best = found.hits.size();
        found.hits.append({at, needle.size()});
    }
    found.best = std::max<qsizetype>(found.best, 0);
    return found;
}

} // namespace kvq
