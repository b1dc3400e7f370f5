#pragma once

#include <QWebEnginePage>
#include <functional>

namespace kvq {

// The page of the book's view: every navigation the engine is about to make is put to a filter
// first, which says whether the engine may go on.
class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    using NavigationFilter = std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)>;

    WebPage(QWebEngineProfile* profile, NavigationFilter filter, QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    NavigationFilter m_filter;
};

} // namespace kvq
