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

// The bar over the page area that searches the book: a query line, what was found, and a list of
// the hits with a line of text round each. It shows only while used (Escape or its cross hides
// it) and stays in the top right corner of the page area whatever its size.
class SearchPanel : public QFrame {
    Q_OBJECT
public:
    // Takes the search over; the panel lies over `pageArea`.
    SearchPanel(BookSearch* search, ErrorReporter& errors, QWidget* pageArea);

    // Shows the panel with the query selected; the book's index starts to be built, if it is not.
    void open();

signals:
    // A hit the reader chose: the page, the hit as the page shows it, and how many hits with the
    // same letters (letter case aside) come before it in the page.
    void hitChosen(const QString& page, const QString& hitText, int sameTextBefore);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void search();
    void showResults();
    void choose(const QModelIndex& index);
    void placeInPageArea();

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
