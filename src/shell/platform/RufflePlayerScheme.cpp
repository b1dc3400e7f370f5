#include "shell/platform/RufflePlayerScheme.h"

#include "core/package/PlayerFiles.h"
#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"

#include <QBuffer>
#include <QFile>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <memory>
#include <optional>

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
    if (std::optional<QByteArray> bytes = m_files.inflated(name)) {
        reply(job, mimeTypeOf(name), *bytes);
        return;
    }
    QByteArray stored;
    try {
        stored = m_files.stored(name);
    } catch (const Error& error) {
        refuse(job, error.text());
        return;
    }
    inflateAndReply(job, name, std::move(stored));
}

void RufflePlayerScheme::refuse(QWebEngineUrlRequestJob* job, const QString& failure)
{
    if (m_failure.isEmpty())
        m_failure = failure;
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}

// The player's program inflates to some megabytes: on a worker thread, from a copy of its stored
// bytes, so that the windows go on being drawn. The answer comes back through the event loop, to a
// request the engine may have dropped meanwhile, and to nothing once this handler is gone.
void RufflePlayerScheme::inflateAndReply(QWebEngineUrlRequestJob* job, const QString& name, QByteArray stored)
{
    struct Inflated {
        QByteArray bytes;
        QString failure;
    };
    auto promise = std::make_shared<QPromise<Inflated>>();
    auto* watcher = new QFutureWatcher<Inflated>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request = QPointer(job), name] {
        watcher->deleteLater();
        const Inflated inflated = watcher->result();
        if (!request)
            return;
        if (!inflated.failure.isEmpty()) {
            refuse(request, inflated.failure);
            return;
        }
        m_files.keep(name, inflated.bytes);
        reply(request, mimeTypeOf(name), inflated.bytes);
    });
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, name, stored = std::move(stored)] {
        Inflated inflated;
        try {
            inflated.bytes = PlayerFiles::inflate(name, stored);
        } catch (const Error& error) {
            inflated.failure = error.text();
        }
        promise->addResult(std::move(inflated));
        promise->finish();
    });
}

} // namespace kvq::platform

// The scheme has to be known before any web engine object is made, which is before the shell's
// own start-up code runs in a test program as much as in the shell.
static void registerRufflePlayerScheme()
{
    kvq::platform::RufflePlayerScheme::registerScheme();
}
Q_CONSTRUCTOR_FUNCTION(registerRufflePlayerScheme)
