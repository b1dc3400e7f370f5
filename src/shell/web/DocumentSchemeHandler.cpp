#include "shell/web/DocumentSchemeHandler.h"

#include "core/platform/LogCategories.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace kvq {

namespace {

// A byte-order mark outranks the charset a page's meta tag declares, so pages that still say
// windows-1251 are read as the UTF-8 they are served in.
constexpr char utf8Bom[] = "\xEF\xBB\xBF";

} // namespace

DocumentSchemeHandler::DocumentSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent)
{
    setText(QString());
}

void DocumentSchemeHandler::registerScheme()
{
    QWebEngineUrlScheme document(scheme);
    document.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // The document loads the book's pictures from the local res scheme. It is no local content
    // itself, or the engine would refuse its web links.
    document.setFlags(QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(document);
}

void DocumentSchemeHandler::setText(const QString& text)
{
    m_text = text;
    m_bytes = QByteArray(utf8Bom) + text.toUtf8();
}

void DocumentSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl().adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
    if (job->requestMethod() != "GET" || url != documentUrl()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Each request gets the text as it is now: a later write must not change a load under way. Called
    // from the engine's event handling, so a failure ends as a failed request.
    try {
        auto* device = new QBuffer(job);
        device->setData(m_bytes);
        device->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html"), device);
    } catch (const std::exception& error) {
        qCWarning(logging::web) << "document of" << m_bytes.size() << "bytes not served:" << error.what();
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
    }
}

} // namespace kvq
