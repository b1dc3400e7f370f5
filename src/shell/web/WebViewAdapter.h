#pragma once

#include "core/viewer/HistoryView.h"
#include "core/viewer/NavigationHandler.h"
#include "core/viewer/PageDocument.h"
#include "shell/web/DocumentSchemeHandler.h"
#include "shell/web/PageRequestGuard.h"
#include "shell/web/ScriptDialogs.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <functional>
#include <memory>
#include <optional>

class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineUrlSchemeHandler;
class QWebEngineView;

namespace kvq {

class DesktopServices;
class ErrorReporter;
class ReaderActivation;
class WebPage;

// The book's page view as the navigation handler sees it. Every navigation the engine is about to
// make is reported to the handler first, in the form it expects: a relative link "p5" as
// "about:blank" followed by "p5", an in-page anchor as "about:blank#name", web and mail addresses as
// they are. The one document is served from memory under an internal address, so that relative links
// resolve against it; writing it never comes back as a navigation.
//
// Errors the handler reports in its outcome go to the error reporter: from navigate() at once, from
// the engine's own navigations (a click) right after the engine has been told to cancel, never inside
// the engine's callback.
class WebViewAdapter : public QObject, public PageDocument, public HistoryView {
    Q_OBJECT
public:
    using BeforeNavigate = std::function<NavigationOutcome(const QString& url)>;

    // `resHandler` serves the book's pictures; the adapter installs it, with the document scheme, on
    // a profile of its own (nothing of the session is kept on disk).
    WebViewAdapter(QWebEngineView& view, QWebEngineUrlSchemeHandler& resHandler, DesktopServices& desktop,
                   ErrorReporter& errors, QObject* parent = nullptr);
    ~WebViewAdapter() override;

    void setBeforeNavigate(BeforeNavigate handler) { m_beforeNavigate = std::move(handler); }

    // Asks for a navigation as a click would. The handler sees the address before this returns
    // (synchronously); a navigation it lets through is started afterwards, so the last request wins.
    void navigate(const QString& address);

    // A load is asked for and has not begun: what finishes meanwhile is an earlier one.
    bool loadPending() const { return m_loadScheduled; }
    QString selectedText() const;
    // The page, made with the engine's start the first time it is wanted: by a load, by this call,
    // or when the view is shown.
    QWebEnginePage* page() const;

    bool hasDocument() const override { return m_hasDocument; }
    void close() override { m_writeOpen = false; }
    void write(const QString& text) override;

    // The address the handler is told for an address the engine is about to go to.
    static QString reportedAddress(const QUrl& url);

    void readScroll(std::function<void(QPoint)> done) override;
    void showWebAddress(const QString& address) override { navigate(address); }
    void scrollNextLoadTo(QPoint place) override;

    // How large pages are drawn, kept for every page loaded after.
    void setZoomPercent(int percent);
    int zoomPercent() const { return m_zoomPercent; }

    // Finds the text in the page shown (letter case and the dots of "ё" do not count) and marks
    // the next match, or the previous; an empty text clears the marks. `done` gets the match
    // marked (from 1) and how many there are, or 0 and 0.
    using FindResult = std::function<void(int active, int count)>;
    void find(const QString& text, bool backward, FindResult done);

    // Runs `then` when what has the focus in the page takes no typing: no text field, no editable
    // text. The answer comes from the page, after this returns.
    void whenFocusTakesNoTyping(std::function<void()> then);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A right click in the page; the main window shows its own menu there.
    void contextMenuRequested(const QPoint& globalPos);
    // The view is about to go to a web address: a link in a page, the web button.
    void webPageRequested(const QString& address);
    // The web page shown now stands at this address (after a redirect, an anchor).
    void webAddressChanged(const QString& address);
    // A page's script asked for the engine's own history; the book's history takes it as a step back.
    void backRequested();
    // A page finished loading (the book's document or a web page).
    void loadFinished();

private:
    enum class ErrorTiming { Now, AfterEngineCallback };

    bool acceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);
    void newWindowRequested(QWebEngineNewWindowRequest& request);
    bool askHandler(const QString& address, ErrorTiming timing);
    bool mayLeaveTheBook(QWebEnginePage::NavigationType type);
    void handToDesktop(const QUrl& url);
    void showError(const QString& text, ErrorTiming timing);
    void openOutside(const QString& address, ErrorTiming timing);
    void scheduleLoad(const QUrl& url);
    void loadScheduled();
    void pageLoaded();
    WebPage& startEngine() const;

    // The window may delete the view before the adapter (both its children, the view made first).
    QPointer<QWebEngineView> m_view;
    QWebEngineUrlSchemeHandler& m_resHandler;
    DesktopServices& m_desktop;
    ErrorReporter& m_errors;
    BeforeNavigate m_beforeNavigate;

    // Declared in this order so that the page goes before its profile, and the profile before the
    // scheme handler it serves from. The profile and the page come with the engine's start.
    mutable DocumentSchemeHandler m_document;
    mutable PageRequestGuard m_requestGuard;
    mutable ScriptDialogs m_dialogs;
    mutable std::unique_ptr<QWebEngineProfile> m_profile;
    mutable std::unique_ptr<WebPage> m_page;

    ReaderActivation* m_activation;
    // The page shown is a web page the reader opened, not one of the book's.
    bool m_showingWeb = false;
    // A web page is on its way in the reader's name: its server's redirects are part of it.
    bool m_webLoadApproved = false;

    bool m_hasDocument = false;
    bool m_writeOpen = false;
    QUrl m_scheduledUrl;
    bool m_loadScheduled = false;
    std::optional<QPoint> m_scrollAfterLoad;
    int m_zoomPercent = 100;
};

} // namespace kvq
