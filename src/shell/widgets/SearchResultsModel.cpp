#include "shell/widgets/SearchResultsModel.h"

#include <algorithm>
#include <exception>

namespace kvq {

SearchResultsModel::SearchResultsModel(const BookSearch& search, QObject* parent)
    : QAbstractListModel(parent), m_search(search)
{
}

void SearchResultsModel::setResults(std::vector<BookSearch::PageMatches> pages, qsizetype hitLength)
{
    beginResetModel();
    m_pages = std::move(pages);
    m_hitLength = hitLength;
    m_firstRow.clear();
    m_rows = 0;
    for (const BookSearch::PageMatches& page : m_pages) {
        m_firstRow.push_back(m_rows);
        m_rows += int(page.hits.size());
    }
    m_shown.clear();
    endResetModel();
}

std::pair<std::size_t, qsizetype> SearchResultsModel::locate(int index) const
{
    const auto after = std::upper_bound(m_firstRow.begin(), m_firstRow.end(), index);
    const auto page = std::size_t(after - m_firstRow.begin() - 1);
    return {page, index - m_firstRow[page]};
}

SearchResultsModel::Row SearchResultsModel::row(int index) const
{
    const auto [page, hit] = locate(index);
    const BookSearch::PageMatches& matches = m_pages[page];
    return {matches.page, m_search.context(matches.page, matches.hits[hit].position, m_hitLength)};
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (const auto shown = m_shown.constFind(index.row()); shown != m_shown.cend())
        return *shown;
    const BookSearch::PageMatches& matches = m_pages[locate(index.row()).first];
    QString text = QStringLiteral("Стр. %1").arg(matches.page.mid(1));
    if (!matches.title.isEmpty())
        text += QStringLiteral(", ") + matches.title;
    try {
        text += QStringLiteral(": ") + row(index.row()).context.line;
    } catch (const std::exception&) {
        // A page that became unreadable still has its row; opening it says what is wrong.
    }
    m_shown.insert(index.row(), text);
    return text;
}

} // namespace kvq
