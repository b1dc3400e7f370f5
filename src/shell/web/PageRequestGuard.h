#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace kvq {

// What the engine may fetch for a page.
//
// The reader's files: a page's document may load the book's own pictures, so its scheme has local
// access; without this guard a script in a page could read any file the reader can read (fetch,
// XMLHttpRequest, pictures, frames). Every request for a file: address is refused.
//
// The network: a book page holds the reader's name and reads like the reader's own book, so nothing
// it asks for on its own leaves the machine (fetch, XMLHttpRequest, beacons, WebSockets, pictures,
// frames, prefetches). Only the page itself may be replaced by a web page, which the view allows
// on a reader's click alone. A web page the reader opened loads what it needs, as web pages do.
class PageRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // Whether a request for `url` made for a document at `firstParty` (of the given kind) is let
    // through.
    static bool allows(const QUrl& url, const QUrl& firstParty, const QUrl& initiator, bool mainFrame);
};

} // namespace kvq
