#pragma once

#include "core/viewer/BookSearch.h"
#include "core/viewer/SearchSnippet.h"

#include <QAbstractListModel>
#include <QHash>
#include <vector>

namespace kvq {

// The book search's answer as a list: one row a page, best first. A row shows the page's title, how
// many hits it holds and a snippet of its text round its best hit; these are read from the page when
// the list first shows the row (a common word is on every page).
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, HitCountRole, SnippetRole, HitStartRole, HitLengthRole };

    explicit SearchResultsModel(const BookSearch& search, QObject* parent = nullptr);

    void setResults(std::vector<BookSearch::Page> pages, const QString& query);
    void clear();

    struct Row {
        QString page;
        QString title; // as the list shows it: the page's own, or its number
        int hits = 0;
        SearchSnippet snippet; // round the page's best hit
    };
    // Raises kvq::Error when the page cannot be read.
    Row row(int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // "3 совпадения": a count with the noun in its Russian form.
    static QString hitsText(int hits);

private:
    const Row* shown(int index) const;

    const BookSearch& m_search;
    std::vector<BookSearch::Page> m_pages;
    QString m_query;
    mutable QHash<int, Row> m_rows; // the rows shown so far
};

} // namespace kvq
