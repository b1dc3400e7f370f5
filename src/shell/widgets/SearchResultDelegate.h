#pragma once

#include <QStyledItemDelegate>

namespace kvq {

// Draws a row of the search's answer as the book draws its own texts: the page's title and its
// count of hits on one line, the snippet below, wrapped to the list's width, the hit marked in it.
// Every row has the same height, so that the list never reads pages it does not show.
class SearchResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SearchResultDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Lines of snippet a row shows.
    static constexpr int SnippetLines = 3;

private:
    QFont m_titleFont;
    QFont m_snippetFont;
};

} // namespace kvq
