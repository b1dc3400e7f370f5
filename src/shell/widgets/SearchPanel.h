#pragma once

#include <QFrame>
#include <QTimer>

class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;

namespace kvq {

class BookSearch;
class ErrorReporter;
class SearchResultsModel;

// The book's search over the page area, drawn as the book's own chrome: a green strip with its
// name and a cross, the query line, what was found, and the pages found, best first, each with its
// title, its count of hits and a snippet round its best hit. It shows only while used: Escape or
// the cross close it, and so does choosing a page, which is then opened at that hit. It stays in
// the top right corner of the page area whatever its size.
class SearchPanel : public QFrame {
    Q_OBJECT
public:
    // Takes the search over; the panel lies over `pageArea`.
    SearchPanel(BookSearch* search, ErrorReporter& errors, QWidget* pageArea);

    // Shows the panel with the query selected; a scan of the pages starts to be prepared, if the
    // book needs one.
    void open();

signals:
    // A hit the reader chose: the page, the hit as the page shows it, and how many matches of its
    // letters (folded as the page's find folds them) come before it in the page.
    void hitChosen(const QString& page, const QString& hitText, int sameTextBefore);
    // The reader closed the panel (not by choosing a hit): what it marked in the page goes.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void search();
    void showResults();
    void choose(const QModelIndex& index);
    void closeByReader();
    void placeInPageArea();
    void showStatus(const QString& text);

    BookSearch* m_search;
    ErrorReporter& m_errors;
    QLineEdit* m_query = nullptr;
    QLabel* m_status = nullptr;
    QListView* m_list = nullptr;
    SearchResultsModel* m_model = nullptr;
    QTimer m_typingPause;
    QString m_searched; // the query whose answer is shown or awaited
};

} // namespace kvq
