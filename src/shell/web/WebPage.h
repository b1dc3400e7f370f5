#pragma once

#include <QWebEnginePage>
#include <functional>

namespace kvq {

class ScriptDialogs;

// The page of the book's view: every navigation the engine is about to make is put to a filter
// first, which says whether the engine may go on; the page's script dialogs are the book's own.
class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    using NavigationFilter = std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)>;

    WebPage(QWebEngineProfile* profile, NavigationFilter filter, ScriptDialogs& dialogs,
            QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& text) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& text) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& text, const QString& defaultValue,
                          QString* result) override;

private:
    NavigationFilter m_filter;
    ScriptDialogs& m_dialogs;
};

} // namespace kvq
