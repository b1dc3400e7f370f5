#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QWebEngineView;

namespace kvq {

class WebViewAdapter;

// A slim bar over the bottom of the page, shown only while the reader looks for a word: "Найти:",
// the field, which match is marked of how many ("3 из 12"), the previous and next match, and close.
// Enter goes to the next match, Shift+Enter to the previous, Escape closes the bar.
class FindBar : public QWidget {
    Q_OBJECT
public:
    // Lies over the view, as its child, along its bottom edge.
    FindBar(QWebEngineView& view, WebViewAdapter& adapter);

    // Shows the bar with the field ready for typing; what it holds is found again.
    void open();
    // Hides the bar; the marks in the page go with it.
    void close();

    void findNext() { find(false); }
    void findPrevious() { find(true); }

    // The text under the field: "3 из 12", "Не найдено", or nothing.
    QString countText() const;

    static QString countCaption(int active, int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(bool backward);
    void showCount(int active, int count);
    void placeOverView();

    QPointer<QWebEngineView> m_view;
    WebViewAdapter& m_adapter;
    QLineEdit* m_field = nullptr;
    QLabel* m_count = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_close = nullptr;
    // Only the answer to the latest search is shown; an older one may arrive after it.
    quint64 m_search = 0;
};

} // namespace kvq
