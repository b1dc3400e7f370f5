#include "shell/web/WebViewAdapter.h"

#include "core/platform/Error.h"
#include "core/platform/ErrorReporter.h"
#include "core/platform/LogCategories.h"
#include "core/viewer/PageRules.h"
#include "shell/platform/DesktopServices.h"
#include "shell/web/ReaderActivation.h"
#include "shell/web/ResSchemeHandler.h"
#include "shell/web/WebPage.h"

#include <QEvent>
#include <QWebEngineFindTextResult>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <exception>

namespace kvq {

namespace {

// Addresses the engine shows itself; any other scheme belongs to a program of the desktop.
bool engineShows(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == u"http" || scheme == u"https" || scheme == u"about" || scheme == u"file" ||
           scheme == QLatin1StringView(DocumentSchemeHandler::scheme);
}

bool isWebAddress(const QUrl& url)
{
    return url.scheme() == u"http" || url.scheme() == u"https";
}

// The adapter's own scripts run beside the page's, unseen by them.
constexpr quint32 ownWorld = QWebEngineScript::ApplicationWorld;

} // namespace

WebViewAdapter::WebViewAdapter(QWebEngineView& view, QWebEngineUrlSchemeHandler& resHandler,
                               DesktopServices& desktop, ErrorReporter& errors, QObject* parent)
    : QObject(parent), m_view(&view), m_resHandler(resHandler), m_desktop(desktop), m_errors(errors),
      m_dialogs(view), m_activation(new ReaderActivation(view, this))
{
    // Shown without a page, the view would make one of the engine's default profile.
    view.installEventFilter(this);
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit contextMenuRequested(m_view->mapToGlobal(pos)); });
}

// The engine starts with the first profile: not before the page is wanted, so that a window can
// stand on the screen first.
WebPage& WebViewAdapter::startEngine() const
{
    if (m_page)
        return *m_page;
    m_profile = std::make_unique<QWebEngineProfile>();
    m_profile->installUrlSchemeHandler(ResSchemeHandler::scheme, &m_resHandler);
    m_profile->installUrlSchemeHandler(DocumentSchemeHandler::scheme, &m_document);
    m_profile->setUrlRequestInterceptor(&m_requestGuard);
    // Sites that have their pages in several languages send the reader's.
    m_profile->setHttpAcceptLanguage(QStringLiteral("ru-RU,ru;q=0.9"));

    auto* self = const_cast<WebViewAdapter*>(this);
    m_page = std::make_unique<WebPage>(
        m_profile.get(),
        [self](const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
            return self->acceptNavigation(url, type, isMainFrame);
        },
        m_dialogs);
    QWebEngineSettings* settings = m_page->settings();
    // Mail and other desktop addresses must reach acceptNavigation too; it never lets the engine
    // start a desktop program itself.
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    // Belt and braces with the file guard: local content gets no way into the reader's files.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    connect(m_page.get(), &QWebEnginePage::newWindowRequested, self, &WebViewAdapter::newWindowRequested);
    connect(m_page.get(), &QWebEnginePage::loadFinished, self, [self](bool finished) {
        qCDebug(logging::web).noquote()
            << "loaded" << self->m_page->url().toString() << (finished ? "" : "(not finished)");
        self->pageLoaded();
    });
    connect(m_page.get(), &QWebEnginePage::loadStarted, &m_dialogs, &ScriptDialogs::pageChanged);
    connect(m_page.get(), &QWebEnginePage::urlChanged, self, [self](const QUrl& url) {
        self->m_showingWeb = isWebAddress(url);
        if (self->m_showingWeb)
            emit self->webAddressChanged(url.toString());
    });
    m_page->setZoomFactor(m_zoomPercent / 100.0);
    if (m_view)
        m_view->setPage(m_page.get());
    return *m_page;
}

bool WebViewAdapter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Show)
        startEngine();
    return QObject::eventFilter(watched, event);
}

WebViewAdapter::~WebViewAdapter()
{
    if (m_page && m_view && m_view->page() == m_page.get())
        m_view->setPage(nullptr);
}

QWebEnginePage* WebViewAdapter::page() const
{
    return &startEngine();
}

QString WebViewAdapter::selectedText() const
{
    return startEngine().selectedText();
}

QString WebViewAdapter::reportedAddress(const QUrl& url)
{
    return pagerules::reportedAddress(url);
}

void WebViewAdapter::navigate(const QString& address)
{
    if (askHandler(address, ErrorTiming::Now))
        return;
    if (address == pagerules::BlankAddress) {
        close();
        m_document.setText(QString());
        m_hasDocument = true;
        scheduleLoad(DocumentSchemeHandler::documentUrl());
        return;
    }
    const QUrl url(address);
    if (!engineShows(url)) {
        openOutside(address, ErrorTiming::Now);
        return;
    }
    m_hasDocument = true;
    if (isWebAddress(url))
        emit webPageRequested(url.toString());
    scheduleLoad(url);
}

void WebViewAdapter::write(const QString& text)
{
    m_document.setText(m_writeOpen ? m_document.text() + text : text);
    m_writeOpen = true;
    m_hasDocument = true;
    scheduleLoad(DocumentSchemeHandler::documentUrl());
}

// The engine's own callback: an error (of the handler, or of the desktop taking an address) ends the
// navigation and is shown once the callback is over; none leaves through the engine.
bool WebViewAdapter::acceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    // Only this adapter loads addresses as if typed: its own writes and what navigate() let through.
    if (type == QWebEnginePage::NavigationTypeTyped && isMainFrame) {
        m_webLoadApproved = isWebAddress(url);
        return true;
    }
    // The engine's history holds the book's one document many times over, each time with the page
    // written last: only the book's own history can step back to a page.
    if (type == QWebEnginePage::NavigationTypeBackForward && isMainFrame) {
        QMetaObject::invokeMethod(this, &WebViewAdapter::backRequested, Qt::QueuedConnection);
        return false;
    }
    // A frame's content made by the page itself is no place in the book or on the web: it is shown
    // without asking the book's rules, which would look for a page of that name.
    if (!isMainFrame && (url.scheme() == u"data" || url.scheme() == u"blob"))
        return true;
    try {
        if (askHandler(reportedAddress(url), ErrorTiming::AfterEngineCallback))
            return false;
        if (!engineShows(url)) {
            handToDesktop(url);
            return false;
        }
        if (!isMainFrame || !isWebAddress(url))
            return true;
        if (!mayLeaveTheBook(type)) {
            qCDebug(logging::web).noquote() << "a book page went for" << url.toString() << "on its own: kept";
            return false;
        }
        // A redirect or a reload goes on at the same place; anything else in the page's own frame
        // is a new place.
        if (type != QWebEnginePage::NavigationTypeRedirect && type != QWebEnginePage::NavigationTypeReload)
            emit webPageRequested(url.toString());
        return true;
    } catch (const std::exception& error) {
        showError(errorText(error), ErrorTiming::AfterEngineCallback);
        return false;
    }
}

// A link with a target (or a script) asks for a new window. The book has one view: web and mail
// addresses go to the desktop, and the book page stays; a page of the book shows in this view.
void WebViewAdapter::newWindowRequested(QWebEngineNewWindowRequest& request)
{
    try {
        const QUrl url = request.requestedUrl();
        const QString reported = reportedAddress(url);
        if (askHandler(reported, ErrorTiming::AfterEngineCallback) || reported == pagerules::BlankAddress)
            return;
        handToDesktop(url);
    } catch (const std::exception& error) {
        showError(errorText(error), ErrorTiming::AfterEngineCallback);
    }
}

// A web page shown over a book page: on the reader's click only (or as the server of a page so
// opened redirects it). A web page the reader opened goes where its links and scripts take it.
bool WebViewAdapter::mayLeaveTheBook(QWebEnginePage::NavigationType type)
{
    if (m_showingWeb)
        return true;
    if (type == QWebEnginePage::NavigationTypeRedirect && m_webLoadApproved)
        return true;
    m_webLoadApproved = m_activation->take();
    return m_webLoadApproved;
}

// A desktop program starts for an address only on the reader's click, one for each click, and only
// for the addresses a reader expects to leave the book (web and mail).
void WebViewAdapter::handToDesktop(const QUrl& url)
{
    if (!m_activation->take()) {
        qCDebug(logging::web).noquote()
            << "a page asked the desktop for" << url.toString() << "without the reader: refused";
        return;
    }
    const std::optional<QUrl> address = pagerules::desktopAddress(url);
    if (!address) {
        showError(QStringLiteral("Книга не открывает такие ссылки: %1").arg(url.toDisplayString()),
                  ErrorTiming::AfterEngineCallback);
        return;
    }
    openOutside(address->toString(QUrl::FullyEncoded), ErrorTiming::AfterEngineCallback);
}

// A link the book does not show goes to the desktop; the reader is told when the desktop has nothing
// to open it with, where a click would otherwise do nothing at all.
void WebViewAdapter::openOutside(const QString& address, ErrorTiming timing)
{
    if (m_desktop.openUrl(address))
        return;
    const QUrl url(address);
    const QString shown = url.toDisplayString();
    QString text;
    if (isWebAddress(url))
        text = QStringLiteral("Ссылку %1 нечем открыть: на компьютере не установлен браузер.").arg(shown);
    else if (url.scheme() == u"mailto")
        text = QStringLiteral("Адрес %1 нечем открыть: на компьютере не установлена почтовая программа.")
                   .arg(shown);
    else
        text = QStringLiteral("Адрес %1 нечем открыть: на компьютере нет программы для него.").arg(shown);
    showError(text, timing);
}

// Whether the view's own navigation is cancelled; an error of the handler is shown either way.
bool WebViewAdapter::askHandler(const QString& address, ErrorTiming timing)
{
    if (!m_beforeNavigate)
        return false;
    const NavigationOutcome outcome = m_beforeNavigate(address);
    if (outcome.error)
        showError(*outcome.error, timing);
    return outcome.cancelView;
}

void WebViewAdapter::showError(const QString& text, ErrorTiming timing)
{
    qCDebug(logging::web).noquote() << "navigation error:" << text;
    if (timing == ErrorTiming::Now) {
        m_errors.report(text);
        return;
    }
    // A message box runs its own event loop; the engine must have finished its callback first.
    QMetaObject::invokeMethod(
        this, [this, text] { m_errors.report(text); }, Qt::QueuedConnection);
}

// Loads start from the event loop, not from inside an engine callback, and the latest request wins.
void WebViewAdapter::scheduleLoad(const QUrl& url)
{
    m_scheduledUrl = url;
    if (m_loadScheduled)
        return;
    m_loadScheduled = true;
    QMetaObject::invokeMethod(this, &WebViewAdapter::loadScheduled, Qt::QueuedConnection);
}

void WebViewAdapter::loadScheduled()
{
    m_loadScheduled = false;
    startEngine().load(m_scheduledUrl);
}

void WebViewAdapter::pageLoaded()
{
    m_webLoadApproved = false;
    // The engine may take its zoom back to the normal size on a new page.
    const qreal zoom = m_zoomPercent / 100.0;
    if (!qFuzzyCompare(m_page->zoomFactor(), zoom))
        m_page->setZoomFactor(zoom);
    if (const std::optional<QPoint> place = std::exchange(m_scrollAfterLoad, std::nullopt);
        place && !place->isNull())
        m_page->runJavaScript(QStringLiteral("window.scrollTo(%1, %2)").arg(place->x()).arg(place->y()),
                              ownWorld);
    emit loadFinished();
}

void WebViewAdapter::readScroll(std::function<void(QPoint)> done)
{
    startEngine().runJavaScript(QStringLiteral("[window.scrollX, window.scrollY]"), ownWorld,
                                [done = std::move(done)](const QVariant& value) {
                                    const QVariantList place = value.toList();
                                    // Nothing comes back from a document that went first.
                                    if (place.size() == 2)
                                        done(
                                            QPoint(qRound(place[0].toDouble()), qRound(place[1].toDouble())));
                                });
}

void WebViewAdapter::scrollNextLoadTo(QPoint place)
{
    m_scrollAfterLoad = place;
}

void WebViewAdapter::setZoomPercent(int percent)
{
    m_zoomPercent = percent;
    if (m_page)
        m_page->setZoomFactor(percent / 100.0);
}

void WebViewAdapter::find(const QString& text, bool backward, FindResult done)
{
    const QWebEnginePage::FindFlags flags =
        backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags();
    startEngine().findText(text, flags, [done = std::move(done)](const QWebEngineFindTextResult& result) {
        if (done)
            done(result.activeMatch(), result.numberOfMatches());
    });
}

void WebViewAdapter::whenFocusTakesNoTyping(std::function<void()> then)
{
    // A frame has its own focus, which the page cannot see into: taken as a place for typing.
    static const QString script = QStringLiteral(
        "(() => { const e = document.activeElement;"
        " if (document.designMode === 'on') return false;"
        " if (!e || e === document.body || e === document.documentElement) return true;"
        " if (e.isContentEditable || e.tagName === 'TEXTAREA' || e.tagName === 'SELECT' ||"
        "     e.tagName === 'IFRAME' || e.tagName === 'FRAME' || e.tagName === 'OBJECT' || e.tagName === "
        "'EMBED')"
        "   return false;"
        " if (e.tagName === 'INPUT') return ['button', 'checkbox', 'color', 'file', 'hidden', 'image',"
        "   'radio', 'range', 'reset', 'submit'].includes(e.type);"
        " return true; })()");
    startEngine().runJavaScript(script, ownWorld, [then = std::move(then)](const QVariant& value) {
        if (value.typeId() == QMetaType::Bool && value.toBool())
            then();
    });
}

} // namespace kvq
