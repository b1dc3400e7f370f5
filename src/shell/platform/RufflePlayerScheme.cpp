#include "shell/platform/RufflePlayerScheme.h"

#include "core/package/PlayerFiles.h"
#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

static void initRufflePlayerFiles()
{
    Q_INIT_RESOURCE(RufflePlayer);
}

namespace kvq::platform {

namespace {

QByteArray mimeTypeOf(const QString& name)
{
    if (name.endsWith(u".html"))
        return "text/html";
    if (name.endsWith(u".js"))
        return "text/javascript";
    if (name.endsWith(u".wasm"))
        return "application/wasm";
    return "application/octet-stream";
}

void reply(QWebEngineUrlRequestJob* job, const QByteArray& type, const QByteArray& bytes)
{
    auto* buffer = new QBuffer(job);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    job->reply(type, buffer);
}

} // namespace

void RufflePlayerScheme::registerScheme()
{
    if (QWebEngineUrlScheme::schemeByName(Scheme).name() == Scheme)
        return;
    QWebEngineUrlScheme scheme(Scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// The engine asks from its own event handling: whatever goes wrong ends as a failed request there.
void RufflePlayerScheme::requestStarted(QWebEngineUrlRequestJob* job)
{
    try {
        serve(job);
    } catch (const std::exception& error) {
        qCWarning(logging::greeting).noquote()
            << "movie player request" << job->requestUrl().toString() << "failed:" << error.what();
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
    }
}

void RufflePlayerScheme::serve(QWebEngineUrlRequestJob* job)
{
    initRufflePlayerFiles();
    const QUrl url = job->requestUrl();
    if (url.host() == u"movie" && !m_movie.isEmpty()) {
        reply(job, "application/x-shockwave-flash", m_movie);
        return;
    }
    const QString name = url.path().mid(1);
    if (url.host() != u"ruffle" || name.isEmpty() || name.contains(u'/')) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The page is the shell's own; the player it starts comes with the book.
    if (QFile page(QStringLiteral(":/ruffle/") + name); page.open(QIODevice::ReadOnly)) {
        reply(job, mimeTypeOf(name), page.readAll());
        return;
    }
    try {
        reply(job, mimeTypeOf(name), m_files.file(name));
    } catch (const Error& error) {
        if (m_failure.isEmpty())
            m_failure = error.text();
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
}

} // namespace kvq::platform

// The scheme has to be known before any web engine object is made, which is before the shell's
// own start-up code runs in a test program as much as in the shell.
static void registerRufflePlayerScheme()
{
    kvq::platform::RufflePlayerScheme::registerScheme();
}
Q_CONSTRUCTOR_FUNCTION(registerRufflePlayerScheme)
