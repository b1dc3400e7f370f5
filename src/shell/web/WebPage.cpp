#include "shell/web/WebPage.h"

namespace kvq {

WebPage::WebPage(QWebEngineProfile* profile, NavigationFilter filter, QObject* parent)
    : QWebEnginePage(profile, parent), m_filter(std::move(filter))
{
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    return m_filter ? m_filter(url, type, isMainFrame) : false;
}

} // namespace kvq
