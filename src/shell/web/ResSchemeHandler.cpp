#include "shell/web/ResSchemeHandler.h"

#include "core/package/Package.h"
#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"
#include "shell/web/DocumentSchemeHandler.h"

#include <QBuffer>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace kvq {

ResSchemeHandler::ResSchemeHandler(const Package& package, QString executablePath, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), m_package(package), m_executablePath(std::move(executablePath))
{
}

void ResSchemeHandler::registerSchemes()
{
    // Path syntax: the book's path follows the scheme's "//" directly, as resourceAddress() writes it.
    QWebEngineUrlScheme res(scheme);
    res.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Local: pages from the web cannot even ask for a book's pictures.
    res.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(res);

    DocumentSchemeHandler::registerScheme();
}

QByteArray ResSchemeHandler::contentType(QByteArrayView bytes)
{
    return pagerules::resourceContentType(bytes);
}

// The engine asks from its own event handling: whatever goes wrong ends as a failed request there.
void ResSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    try {
        serve(job);
    } catch (const std::exception& error) {
        qCWarning(logging::web).noquote()
            << "request" << job->requestUrl().toString() << "failed:" << QString::fromUtf8(error.what());
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
    }
}

void ResSchemeHandler::serve(QWebEngineUrlRequestJob* job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // Addresses carry the path percent-encoded; compare it decoded with the book's own path.
    const std::optional<pagerules::ResourceRequest> request =
        pagerules::readResourceAddress(job->requestUrl());
    if (!request || request->bookPath != m_executablePath) {
        qCDebug(logging::web).noquote() << "refused" << job->requestUrl().toString() << "- not this book's";
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const PackageEntry* entry = m_package.find(ResourceType::number(RT_HTML), request->name);
    if (!entry) {
        qCDebug(logging::web).noquote() << "no entry for" << job->requestUrl().toString();
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QByteArrayView bytes;
    try {
        bytes = m_package.data(*entry);
    } catch (const Error&) {
        // A damaged picture shows as a missing one; the book itself stays readable. The package has
        // logged what is wrong with it.
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // The package stays mapped for the whole run, so the bytes are served in place.
    auto* device = new QBuffer(job);
    device->setData(QByteArray::fromRawData(bytes.data(), bytes.size()));
    device->open(QIODevice::ReadOnly);
    job->reply(contentType(bytes), device);
}

} // namespace kvq
