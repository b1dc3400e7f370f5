#pragma once

#include "core/viewer/BookSearch.h"

#include <QAbstractListModel>
#include <QHash>
#include <vector>

namespace kvq {

// The book search's answer as a list: one row for each hit, the pages best first and each page's
// hits in its order. A row shows the page and a line of its text around the hit, made when the
// list first shows the row (a common word has hits on every page).
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SearchResultsModel(const BookSearch& search, QObject* parent = nullptr);

    void setResults(std::vector<BookSearch::PageMatches> pages, qsizetype hitLength);
    qsizetype pageCount() const { return qsizetype(m_pages.size()); }

    struct Row {
        QString page;
        BookSearch::Context context;
    };
    // Raises kvq::Error when the page cannot be read.
    Row row(int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::pair<std::size_t, qsizetype> locate(int index) const;

    const BookSearch& m_search;
    std::vector<BookSearch::PageMatches> m_pages;
    std::vector<int> m_firstRow; // of each page
    int m_rows = 0;
    qsizetype m_hitLength = 0;
    mutable QHash<int, QString> m_shown;
};

} // namespace kvq
