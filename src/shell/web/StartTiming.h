#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWebEngineView;

namespace kvq {

// Marks two moments of a start on the kvq.start category, each with the monotonic clock's reading in
// nanoseconds, so that whoever started the process can time its start from outside: the first
// window on the screen ("window shown"), and the first page with content whose pictures have all
// arrived ("page complete"), which is where a reader's eye finds the start page ready. It watches
// only while that category's debug lines are on, and stops once both are marked.
class StartTiming : public QObject {
    Q_OBJECT
public:
    // Watches the application (when the category is on); the watcher goes with the application.
    static void watchWhenAsked();

    static qint64 monotonicNs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StartTiming();
    void watchViewsOf(QObject* window);
    void loadFinished();
    void poll();

    bool m_windowShown = false;
    bool m_pageComplete = false;
    bool m_asking = false;
    QPointer<QWebEngineView> m_view;
    QTimer m_poll;
    qint64 m_pollSince = 0;
};

} // namespace kvq
