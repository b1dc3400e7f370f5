/*
 * Chooses how the book is searched: by its word index when the package carries one and it opens,
 * otherwise by scanning the pages. The constructor marks a present index as Unchecked. prepare()
 * opens it on a pool worker, which queues takeIndex() back to this object. takeIndex() either
 * keeps the index and emits ready(), or falls back to the scan and records a notice. usesIndex()
 * forces the same steps synchronously. find() and hitsOn() then follow whichever search won.
 */
#include "core/viewer/BookSearch.h"

#include "core/package/Package.h"
#include "core/package/Resources.h"
#include "core/platform/Error.h"
#include "core/viewer/ScanningSearch.h"
#include "core/viewer/SearchFolding.h"
#include "core/viewer/SearchIndex.h"
#include "core/viewer/SearchIndexFormat.h"
#include "core/viewer/SearchQuery.h"

namespace kvq {

BookSearch::BookSearch(const Resources& resources, const QString& readerName, const QString& executablePath,
                       QObject* parent)
    : QObject(parent), m_resources(resources), m_text(readerName, executablePath),
      m_scan(std::make_unique<ScanningSearch>(resources, readerName, executablePath))
{
    connect(m_scan.get(), &ScanningSearch::ready, this, &BookSearch::ready);
    // Without the index entry the state stays None, so prepare() goes straight to the scan.
    if (resources.package().find(ResourceType::named(search_index::EntryType), search_index::EntryName))
        m_indexState = IndexState::Unchecked;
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
    if (m_indexState == IndexState::Unchecked) {
        m_indexState = IndexState::Checking;
        // The worker writes only m_opened and m_refusal; they are read on this object's thread
        // after waitForDone().
        m_pool.start([this] {
            try {
                m_opened = SearchIndex::open(m_resources.package());
            } catch (const Error& error) {
                m_refusal = error.text();
            }
            // Queued so that takeIndex runs on this object's thread, never in the worker.
            QMetaObject::invokeMethod(this, &BookSearch::takeIndex, Qt::QueuedConnection);
        });
        return;
    }
    if (m_indexState != IndexState::Checking && !m_index)
        m_scan->prepare();
}

void BookSearch::takeIndex()
{
    // usesIndex() may already have taken the result, in which case the queued call finds Taken and
    // does nothing.
    if (m_indexState != IndexState::Checking)
        return;
    // Blocks until the worker ends, which matters when this is reached from usesIndex() rather
    // than from the queued call.
    m_pool.waitForDone();
    m_indexState = IndexState::Taken;
    if (!m_opened) {
        fallBack(m_refusal.isEmpty() ? SearchIndex::damagedMessage() : m_refusal);
        return; // ready() follows when the scan is
    }
    m_index = std::move(m_opened);
    emit ready();
}

bool BookSearch::usesIndex()
{
    // Unchecked: prepare() starts the check and takeIndex() waits for it. Checking: only the wait
    // happens. Either way the caller blocks until the index is decided.
    if (m_indexState == IndexState::Unchecked || m_indexState == IndexState::Checking) {
        prepare();
        takeIndex();
    }
    return m_index != nullptr;
}

bool BookSearch::isReady() const
{
    if (m_indexState == IndexState::Unchecked || m_indexState == IndexState::Checking)
        return false;
    return m_index || m_scan->isReady();
}

std::vector<BookSearch::Page> BookSearch::find(const QString& query)
{
    std::vector<Page> pages;
    if (usesIndex()) {
        try {
            for (SearchIndex::Page& page : m_index->find(SearchQuery(query)))
                pages.push_back({std::move(page.page), std::move(page.title)});
            return pages;
        } catch (const Error& error) {
            // An index that fails while searching is dropped for the rest of the run, and this
            // same query is answered by the scan below.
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
    // Hits as the index finds pages, unless the index was refused and the pages are scanned.
    const bool byIndex =
        m_index || m_indexState == IndexState::Unchecked || m_indexState == IndexState::Checking;
    if (byIndex) {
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
    // For folded "cats cat" and needle "cat", the hit at 0 is not whole because 's' follows it,
    // while the hit at 5 ends the text, so best becomes 1. With no whole hit, best ends at 0.
    found.best = -1;
    // The search resumes after each hit, so hits never overlap: "aaa" holds one hit of "aa".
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
