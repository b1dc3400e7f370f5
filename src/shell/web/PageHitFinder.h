#pragma once

#include <QObject>
#include <QString>

namespace kvq {

class ReadingState;
class WebViewAdapter;

// Opens a page of the book as a link would and, once it has loaded, finds a hit in it with the
// page's own find: the hit selected and shown, the others of the same letters marked.
class PageHitFinder : public QObject {
    Q_OBJECT
public:
    PageHitFinder(WebViewAdapter& view, const ReadingState& reading, QObject* parent = nullptr);

    // `sameTextBefore` hits of the same letters (letter case aside) come before this one in the page.
    void show(const QString& page, const QString& hitText, int sameTextBefore);

private:
    void loaded();
    void step();
    void stepped(int matches);

    WebViewAdapter& m_view;
    const ReadingState& m_reading;
    QString m_hitText;
    int m_steps = 0;     // finds asked for in all
    int m_remaining = 0; // finds still to ask for
    bool m_waiting = false;
};

} // namespace kvq
