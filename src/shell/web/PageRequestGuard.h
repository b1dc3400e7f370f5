#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace kvq {

// Keeps the book's pages away from the reader's files. A page's document may load the book's own
// pictures, so its scheme has local access; without this guard a script in a page could read any
// file the reader can read (fetch, XMLHttpRequest, pictures, frames) and send it to the web. Every
// request for a file: address, by a page or by navigation, is refused.
class FileAccessGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

} // namespace kvq
