/*
 * Presents found pages as a Qt list model whose rows are built lazily. setResults() stores the
 * pages and the query. row() works out a row's title, hit count and snippet only when data() first
 * asks for that row. The row is then kept in m_rows until the next reset. If reading a page
 * throws, the page still gets a row, with a message in place of its snippet.
 */
#include "shell/widgets/SearchResultsModel.h"

#include "core/platform/Error.h"

namespace kvq {

SearchResultsModel::SearchResultsModel(const BookSearch& search, QObject* parent)
    : QAbstractListModel(parent), m_search(search)
{
}

void SearchResultsModel::setResults(std::vector<BookSearch::Page> pages, const QString& query)
{
    beginResetModel();
    m_pages = std::move(pages);
    m_query = query;
    // Cached rows belong to the old pages and query, so they are dropped inside the reset, before
    // any view asks again.
    m_rows.clear();
    endResetModel();
}

void SearchResultsModel::clear()
{
    setResults({}, {});
}

// Picks the noun form from the last two digits: 112 has tens 12 and takes the 11–14 form although
// it ends in 2; 21 takes the singular form, 23 the 2–4 form, 25 and 0 the general form.
QString SearchResultsModel::hitsText(int hits)
{
    const int tens = hits % 100;
    const int units = hits % 10;
    if (tens >= 11 && tens <= 14)
        return QStringLiteral("%1 совпадений").arg(hits);
    if (units == 1)
        return QStringLiteral("%1 совпадение").arg(hits);
    if (units >= 2 && units <= 4)
        return QStringLiteral("%1 совпадения").arg(hits);
    return QStringLiteral("%1 совпадений").arg(hits);
}

SearchResultsModel::Row SearchResultsModel::row(int index) const
{
    const BookSearch::Page& page = m_pages.at(std::size_t(index));
    Row row;
    row.page = page.page;
    // A page with no title of its own is named by its key without the key's first character.
    row.title = page.title.isEmpty() ? QStringLiteral("Страница %1").arg(page.page.mid(1)) : page.title;
    // Hits are found again against the stored query; best indexes the hit the snippet is cut
    // around, and a page with no hits keeps an empty snippet.
    const BookSearch::PageHits hits = m_search.hitsOn(page.page, m_query);
    row.hits = int(hits.hits.size());
    if (!hits.hits.isEmpty()) {
        const BookSearch::Hit& best = hits.hits[hits.best];
        row.snippet = SearchSnippet::around(hits.text, best.start, best.length);
    }
    return row;
}

const SearchResultsModel::Row* SearchResultsModel::shown(int index) const
{
    // Each row is built at most once per result set; later roles read the cached copy.
    if (const auto found = m_rows.constFind(index); found != m_rows.cend())
        return &*found;
    Row made;
    try {
        made = row(index);
    } catch (const std::exception&) {
        // A page that became unreadable keeps its row; opening it says what is wrong.
        const BookSearch::Page& page = m_pages.at(std::size_t(index));
        made.page = page.page;
        made.title = page.title.isEmpty() ? QStringLiteral("Страница %1").arg(page.page.mid(1)) : page.title;
        made.snippet.line = QStringLiteral("Страницу не удалось прочитать");
    }
    // The fallback row is cached too, so a failing page is not read again on every repaint.
    return &*m_rows.insert(index, made);
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_pages.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: {
        // What a screen reader says of the row: the page, how often, and the words round the hit.
        const Row& row = *shown(index.row());
        return QStringLiteral("%1, %2: %3").arg(row.title, hitsText(row.hits), row.snippet.line);
    }
    case TitleRole:
        return shown(index.row())->title;
    case HitCountRole:
        return shown(index.row())->hits;
    case SnippetRole:
        return shown(index.row())->snippet.line;
    case HitStartRole:
        return shown(index.row())->snippet.hitStart;
    case HitLengthRole:
        return shown(index.row())->snippet.hitLength;
    default:
        return {};
    }
}

} // namespace kvq
