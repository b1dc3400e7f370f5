#pragma once

#include "core/viewer/PageRules.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace kvq {

// Serves the page view's one document from memory under an internal address. The scheme has host
// syntax so that the engine resolves the document's relative links against it; anything but the
// document itself (a picture a page names without an address, another page) is not found.
class DocumentSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr const char* scheme = pagerules::DocumentScheme;

    explicit DocumentSchemeHandler(QObject* parent = nullptr);

    // Called once with the other viewer schemes, before the application object exists.
    static void registerScheme();

    // The document's address; links in it resolve to documentUrl() + their text.
    static QUrl documentUrl() { return pagerules::documentAddress(); }

    void setText(const QString& text);
    const QString& text() const { return m_text; }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString m_text;
    QByteArray m_bytes;
};

} // namespace kvq
