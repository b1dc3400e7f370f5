#include "shell/web/PageRequestGuard.h"

#include "core/platform/LogCategories.h"
#include "core/viewer/PageRules.h"

namespace kvq {

namespace {

// The book's own documents: its one document, its resources, and the blank page before either.
bool isBookDocument(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1StringView(pagerules::DocumentScheme) ||
           scheme == QLatin1StringView(pagerules::ResourceScheme) || scheme == u"about";
}

// What stays on this machine and in this process: the book's schemes and what a page makes itself.
bool staysInside(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1StringView(pagerules::DocumentScheme) ||
           scheme == QLatin1StringView(pagerules::ResourceScheme) || scheme == u"data" || scheme == u"blob" ||
           scheme == u"about";
}

} // namespace

bool PageRequestGuard::allows(const QUrl& url, const QUrl& firstParty, const QUrl& initiator, bool mainFrame)
{
    if (url.isLocalFile() || url.scheme().compare(u"file", Qt::CaseInsensitive) == 0)
        return false;
    if (mainFrame || staysInside(url))
        return true;
    // A request from a book page, or from a frame in one. The engine names no first party for a
    // top document outside the web's schemes, which only the book's are; a web page always has one.
    const bool fromBook = firstParty.isEmpty() || isBookDocument(firstParty) || isBookDocument(initiator);
    return !fromBook;
}

void PageRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const bool mainFrame =
        info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
        info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadMainFrame;
    if (allows(info.requestUrl(), info.firstPartyUrl(), info.initiator(), mainFrame))
        return;
    qCDebug(logging::web).noquote() << "kept from the network:" << info.requestUrl().toString()
                                    << "asked for by" << info.firstPartyUrl().toString();
    info.block(true);
}

} // namespace kvq
