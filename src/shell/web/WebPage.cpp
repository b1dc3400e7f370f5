/*
 * Passes each navigation the engine asks about to the filter given at construction, and hands the
 * page's script dialogs to the shared ScriptDialogs; the security origin is not used.
 */
#include "shell/web/WebPage.h"

#include "shell/web/ScriptDialogs.h"

namespace kvq {

WebPage::WebPage(QWebEngineProfile* profile, NavigationFilter filter, ScriptDialogs& dialogs, QObject* parent)
    : QWebEnginePage(profile, parent), m_filter(std::move(filter)), m_dialogs(dialogs)
{
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Without a filter every navigation is refused.
    return m_filter ? m_filter(url, type, isMainFrame) : false;
}

void WebPage::javaScriptAlert(const QUrl&, const QString& text)
{
    m_dialogs.alert(text);
}

bool WebPage::javaScriptConfirm(const QUrl&, const QString& text)
{
    return m_dialogs.confirm(text);
}

bool WebPage::javaScriptPrompt(const QUrl&, const QString& text, const QString& defaultValue, QString* result)
{
    return m_dialogs.prompt(text, defaultValue, result);
}

} // namespace kvq
