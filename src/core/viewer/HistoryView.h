#pragma once

#include <QPoint>
#include <QString>
#include <functional>

namespace kvq {

// What stepping through the reading history needs of the page view besides the document. The web
// view adapter is the real one.
class HistoryView {
public:
    virtual ~HistoryView() = default;

    // Asks where the document shown now is scrolled to. The answer may come after the call returns,
    // or never (the document went first).
    virtual void readScroll(std::function<void(QPoint)> done) = 0;
    // Goes to a web address as a link to it would.
    virtual void showWebAddress(const QString& address) = 0;
    // Scrolls the next document the view finishes loading to the place.
    virtual void scrollNextLoadTo(QPoint place) = 0;
};

} // namespace kvq
