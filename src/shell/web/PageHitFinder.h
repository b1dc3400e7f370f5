#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace kvq {

class ReadingState;
class WebViewAdapter;

// Opens a page of the book as a link would and, once it has loaded, finds a hit in it with the
// page's own find: the hit selected and shown; the find's marks go once it is there.
class PageHitFinder : public QObject {
    Q_OBJECT
public:
    PageHitFinder(WebViewAdapter& view, const ReadingState& reading, QObject* parent = nullptr);

    // `sameTextBefore` hits of the same letters (letter case aside) come before this one in the page.
    void show(const QString& page, const QString& hitText, int sameTextBefore);
    // Takes the find's marks off the page and stops looking for a hit.
    void clearMarks();

private:
    void loaded();
    void findFirst();
    void find(bool backward);
    void found(quint64 round, int matches, int active);

    WebViewAdapter& m_view;
    const ReadingState& m_reading;
    QString m_page;
    QString m_hitText;
    int m_target = 0;       // the hit's place among the page's matches, from 1
    int m_stepsLeft = 0;    // finds still allowed before the hit is given up as moved
    bool m_stepped = false; // a find of this round has stepped from one match to another
    bool m_waiting = false;
    quint64 m_round = 0; // the finds started over from the top
    int m_triesLeft = 0; // looks for the hit while the asked-for page may not be there yet
    QTimer m_retry;
};

} // namespace kvq
