#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWebEngineView;

namespace kvq {

class ViewSurface;

// Whether the reader has just clicked or pressed a key in the page. What a page does on its own,
// without the reader, stays inside the book: a step out of it (a web page over a book page, an
// address handed to a desktop program) needs a reader's press, and each press allows one step.
class ReaderActivation : public QObject {
    Q_OBJECT
public:
    explicit ReaderActivation(QWebEngineView& view, QObject* parent = nullptr);

    // Whether a press is still fresh enough to have asked for what the page does now; it is used up
    // by the answer, so that one click opens one thing.
    bool take();

    // A press the book itself stands for: a button of its own that shows a page.
    void grant();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ViewSurface* m_surface;
    QElapsedTimer m_since;
};

} // namespace kvq
