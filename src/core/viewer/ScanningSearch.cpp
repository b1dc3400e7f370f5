/*
 * Searches the folded text of every HTML page named P and a number, and builds that text once in a
 * thread pool. prepare() fills m_index with one slot per page and starts workers that claim slots
 * through the atomic m_nextPage; the last worker to finish queues takeIndex(), which lists
 * unreadable pages and emits ready(). find() completes the build itself when needed, scans each
 * page's wide or narrow form for non-overlapping hits, and ranks pages by whole-word hits, then by
 * all hits.
 */
#include "core/viewer/ScanningSearch.h"

#include "core/package/Cp1251.h"
#include "core/package/Package.h"
#include "core/package/Resources.h"
#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"
#include "core/viewer/SearchFolding.h"

#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstring>

namespace kvq {

namespace {

// Letters and digits among the bytes of the narrow form.
const std::array<bool, 256>& narrowWordBytes()
{
    // Built once, on first call: each byte is decoded as Windows-1251 and tested as letter or
    // digit, so the narrow scan judges word edges without decoding the page.
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[std::size_t(b)] = QChar(cp1251::toUnicode(static_cast<unsigned char>(b))).isLetterOrNumber();
        return t;
    }();
    return table;
}

bool isWordChar(char16_t c)
{
    return QChar(c).isLetterOrNumber();
}

// Non-overlapping places of the needle in the page's folded text.
void findIn(const PageText::Folded& text, const QString& needle, const QByteArray& narrowNeedle,
            ScanningSearch::PageMatches& matches)
{
    if (text.isWide) {
        const QStringView hay(text.wide);
        // The next search starts after the hit, so hits never overlap: "аа" in "ааа" is found
        // once, at 0.
        for (qsizetype at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + needle.size())) {
            const qsizetype end = at + needle.size();
            const bool whole = (at == 0 || !isWordChar(hay[at - 1].unicode())) &&
                               (end == hay.size() || !isWordChar(hay[end].unicode()));
            matches.hits.append({at, whole});
        }
        return;
    }
    if (narrowNeedle.isEmpty())
        return; // a character the narrow form has no byte for is not in it
    const auto& word = narrowWordBytes();
    const char* begin = text.narrow.constData();
    const std::size_t size = std::size_t(text.narrow.size());
    const std::size_t length = std::size_t(narrowNeedle.size());
    std::size_t from = 0;
    while (from + length <= size) {
        // memmem, a GNU extension, looks for the needle's bytes from just past the last hit; the
        // loop ends once fewer bytes than the needle remain.
        const void* found = ::memmem(begin + from, size - from, narrowNeedle.constData(), length);
        if (!found)
            break;
        const std::size_t at = std::size_t(static_cast<const char*>(found) - begin);
        const std::size_t end = at + length;
        const bool whole = (at == 0 || !word[static_cast<unsigned char>(begin[at - 1])]) &&
                           (end == size || !word[static_cast<unsigned char>(begin[end])]);
        matches.hits.append({qsizetype(at), whole});
        from = end;
    }
}

} // namespace

ScanningSearch::ScanningSearch(const Resources& resources, const QString& readerName,
                               const QString& executablePath, QObject* parent)
    : QObject(parent), m_resources(resources), m_text(readerName, executablePath)
{
}

ScanningSearch::~ScanningSearch()
{
    // Set before waiting, so workers stop claiming pages and queue no takeIndex on an object being
    // destroyed; the wait keeps them from touching members after the destructor returns.
    m_stopping = true;
    m_pool.waitForDone();
}

QStringList ScanningSearch::pageNames(const Resources& resources)
{
    static const QRegularExpression pageName(QStringLiteral("^P[0-9]+$"));
    std::vector<std::pair<qulonglong, QString>> numbered;
    for (const PackageEntry& entry : resources.package().entries()) {
        if (entry.type != ResourceType::number(RT_HTML) || !pageName.match(entry.name).hasMatch())
            continue;
        // Numbers compare as numbers, so P10 sorts after P9, and the name breaks ties between
        // spellings of one number.
        numbered.emplace_back(entry.name.mid(1).toULongLong(), entry.name);
    }
    std::sort(numbered.begin(), numbered.end());
    // Entries of one page in several languages count once: the book shows the language-neutral one.
    numbered.erase(std::unique(numbered.begin(), numbered.end(),
                               [](const auto& a, const auto& b) { return a.second == b.second; }),
                   numbered.end());
    QStringList names;
    for (auto& [number, name] : numbered)
        names << name;
    return names;
}

// In a worker thread: nothing here may raise.
ScanningSearch::PageIndex ScanningSearch::indexPage(const QString& page) const
{
    PageIndex index{page, {}, false};
    try {
        // A page that fails to load or fold is logged and flagged, keeping its default text;
        // takeIndex then lists it in m_unreadable.
        index.text = m_text.folded(m_resources.pageBytes(page));
    } catch (const std::exception& error) {
        qCWarning(logging::package).noquote() << "page" << page << "left out of the search:" << error.what();
        index.unreadable = true;
    }
    return index;
}

void ScanningSearch::prepare()
{
    if (m_ready || m_building)
        return;
    m_building = true;
    // Every slot exists before any worker starts, so workers write into a vector that never
    // reallocates.
    m_index.clear();
    for (const QString& page : pageNames(m_resources))
        m_index.push_back({page, {}, false});
    m_nextPage = 0;
    const int workers = std::max(1, QThread::idealThreadCount());
    m_workersLeft = workers;
    for (int i = 0; i < workers; ++i)
        m_pool.start([this] { indexPages(); });
}

// In a worker thread: takes the next page until none is left; the last worker to end tells the
// search's own thread.
void ScanningSearch::indexPages()
{
    // The atomic increment hands each worker a distinct slot; a worker that draws an index past
    // the end stops.
    for (std::size_t i = m_nextPage++; i < m_index.size() && !m_stopping; i = m_nextPage++)
        m_index[i] = indexPage(m_index[i].page);
    // Queued so that takeIndex runs on the search object's own thread rather than in the worker.
    if (--m_workersLeft == 0 && !m_stopping)
        QMetaObject::invokeMethod(this, &ScanningSearch::takeIndex, Qt::QueuedConnection);
}

bool ScanningSearch::isReady() const
{
    return m_ready;
}

void ScanningSearch::takeIndex()
{
    if (m_ready || !m_building)
        return;
    // When find calls this right after prepare, this wait is what blocks until every page is
    // indexed.
    m_pool.waitForDone();
    m_unreadable.clear();
    for (const PageIndex& page : m_index) {
        if (page.unreadable)
            m_unreadable << page.page;
    }
    m_building = false;
    m_ready = true;
    emit ready();
}

std::vector<ScanningSearch::PageMatches> ScanningSearch::find(const QString& query)
{
    // prepare does nothing while a build is running, and takeIndex then waits for it, so find
    // scans a complete index.
    if (!m_ready) {
        prepare();
        takeIndex();
    }
    std::vector<PageMatches> found;
    const QString needle = search::normalisedQuery(query);
    if (needle.isEmpty())
        return found;
    QByteArray narrowNeedle(needle.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < needle.size(); ++i) {
        // A zero byte means the narrow form cannot hold this character, so no narrow page can
        // contain the needle.
        const unsigned char b = PageText::narrowByte(needle[i].unicode());
        if (!b) {
            narrowNeedle.clear();
            break;
        }
        narrowNeedle[i] = char(b);
    }
    for (const PageIndex& page : m_index) {
        PageMatches matches{page.page, page.text.title, {}, 0};
        findIn(page.text, needle, narrowNeedle, matches);
        if (matches.hits.isEmpty())
            continue;
        matches.wholeWordHits = std::count_if(matches.hits.cbegin(), matches.hits.cend(),
                                              [](const Hit& hit) { return hit.wholeWord; });
        found.push_back(std::move(matches));
    }
    // Stable: among equals the book's order stays.
    std::stable_sort(found.begin(), found.end(), [](const PageMatches& a, const PageMatches& b) {
        // Example: 3 whole-word hits among 8 beats 3 among 5, which beats 2 among 20.
        if (a.wholeWordHits != b.wholeWordHits)
            return a.wholeWordHits > b.wholeWordHits;
        return a.hits.size() > b.hits.size();
    });
    return found;
}

} // namespace kvq
