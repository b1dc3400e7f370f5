#pragma once

#include "core/viewer/PageHistory.h"

#include <QObject>

namespace kvq {

class HistoryView;
class NavigationHandler;

// Back and forward through the pages and web pages seen in this run. Every page the navigation
// handler writes and every web page the view is sent to is a step; a step back or forward shows a
// book page again through the handler's rendering (the reader's name, the pictures) and a web page
// through the view, each scrolled to where the reader left it.
class HistoryNavigator : public QObject {
    Q_OBJECT
public:
    // Becomes the handler's page-shown observer.
    HistoryNavigator(NavigationHandler& pages, HistoryView& view, QObject* parent = nullptr);

    // The view is about to go to a web address (a link, the web button).
    void webPageRequested(const QString& address);
    // The view's web page now stands at another address (a redirect, an anchor in it).
    void webAddressChanged(const QString& address);

    bool canGoBack() const { return m_history.canGoBack(); }
    bool canGoForward() const { return m_history.canGoForward(); }
    // Nothing when there is nowhere to go. Raises what showing the page raises; the history then
    // stays where it was.
    void back() { step(-1); }
    void forward() { step(+1); }

    const PageHistory& history() const { return m_history; }

signals:
    // Whether back and forward can go anywhere may have changed.
    void changed();

private:
    void pageShown(const QString& pageName);
    void record(PageHistory::Entry::Kind kind, const QString& address);
    void step(int direction);
    void keepScrollOfCurrent();

    NavigationHandler& m_pages;
    HistoryView& m_view;
    PageHistory m_history;
    bool m_replaying = false;
};

} // namespace kvq
