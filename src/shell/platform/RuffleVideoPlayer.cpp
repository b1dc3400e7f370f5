#include "shell/platform/RuffleVideoPlayer.h"

#include "core/greeting/SwfFrameControl.h"
#include "core/package/EditionFiles.h"
#include "core/package/PlayerFiles.h"
#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"
#include "shell/platform/RufflePlayerScheme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtEndian>
#include <memory>

namespace kvq::platform {

namespace {
// How long a movie may take to be read and run its first frame.
constexpr int LoadTimeoutMs = 20000;
// How long one command may wait for the page.
constexpr int CallTimeoutMs = 5000;
// Once the frame count is known, how long to wait for the first frame's callbacks.
constexpr int CallbackWaitMs = 3000;

// `reason` is the reader's; `detail`, when there is one, the player's own words, for the log.
[[noreturn]] void fail(const QString& path, const QString& reason, const QString& detail = {})
{
    qCWarning(logging::greeting).noquote()
        << "movie" << path
        << "refused:" << (detail.isEmpty() ? reason : reason + QStringLiteral(" - ") + detail);
    throw Error(QStringLiteral("Не удалось открыть видео-приветствие «%1»: %2.")
                    .arg(QDir::toNativeSeparators(path), reason));
}
} // namespace

RuffleVideoPlayer::RuffleVideoPlayer(const PlayerFiles& files, QObject* parent)
    : QObject(parent), m_files(files), m_scheme(new RufflePlayerScheme(files, this)),
      m_view(new QWebEngineView)
{
    RufflePlayerScheme::registerScheme();
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // Shown without a page, the view would make one of the engine's default profile.
    m_view->installEventFilter(this);
}

// The player's profile starts the page engine: not before the greeting is wanted, so that the
// book's start does without it.
QWebEnginePage* RuffleVideoPlayer::page() const
{
    if (m_page)
        return m_page;
    auto* self = const_cast<RuffleVideoPlayer*>(this);
    m_profile = new QWebEngineProfile(self);
    m_profile->installUrlSchemeHandler(RufflePlayerScheme::Scheme, m_scheme);
    m_page = new QWebEnginePage(m_profile, self);
    // The greeting speaks when the reader presses play, not only after a click inside the movie.
    m_page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    if (m_view)
        m_view->setPage(m_page);
    return m_page;
}

bool RuffleVideoPlayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Show)
        page();
    return QObject::eventFilter(watched, event);
}

RuffleVideoPlayer::~RuffleVideoPlayer()
{
    // The view before its page, and the page before its profile.
    delete m_view;
    delete m_page;
}

QVariant RuffleVideoPlayer::call(const QString& script) const
{
    // The answer may come after this call has given up waiting: it lands in a place of its own,
    // never in this frame, and the wait it would end is gone by then.
    struct Answer {
        QVariant value;
        bool given = false;
        QPointer<QEventLoop> wait;
    };
    const auto answer = std::make_shared<Answer>();
    QEventLoop wait;
    answer->wait = &wait;
    page()->runJavaScript(script, [answer](const QVariant& value) {
        answer->value = value;
        answer->given = true;
        if (answer->wait)
            answer->wait->quit();
    });
    if (!answer->given) {
        QTimer::singleShot(CallTimeoutMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!answer->given) {
        qCWarning(logging::greeting).noquote()
            << "the movie player did not answer" << script << "within" << CallTimeoutMs << "ms";
        throw Error(QStringLiteral("Видеопроигрыватель не отвечает."));
    }
    return answer->value;
}

void RuffleVideoPlayer::requireMovie() const
{
    if (!m_loaded)
        throw Error(QStringLiteral("Видео-приветствие не загружено."));
}

void RuffleVideoPlayer::loadMovie(const QString& path)
{
    m_loaded = false;
    m_frameControlled = false;
    m_totalFrames = 0;
    QFile file(path);
    if (!file.exists())
        fail(path, QStringLiteral("файл не найден"));
    if (!file.open(QIODevice::ReadOnly))
        fail(path, QStringLiteral("файл не читается"));
    const QByteArray movie = file.readAll();
    if (movie.size() < 8 || !(movie.startsWith("FWS") || movie.startsWith("CWS") || movie.startsWith("ZWS")))
        fail(path, QStringLiteral("это не ролик Flash"));
    // An uncompressed movie states its own size: one cut short would play as far as it goes.
    if (movie.startsWith("FWS") && qFromLittleEndian<quint32>(movie.constData() + 4) > quint32(movie.size()))
        fail(path, QStringLiteral("ролик повреждён"));
    // The player comes with the book; without it, or with a damaged one, the page would stay blank.
    if (!m_files.present())
        fail(path, QStringLiteral("в книге нет видеопроигрывателя"));
    try {
        m_files.file(edition::PlayerEntryPoint);
    } catch (const Error& e) {
        fail(path, QStringLiteral("видеопроигрыватель в книге повреждён"), e.text());
    }
    m_scheme->clearFailure();
    // Movies made without the frame-control callbacks get them added, where the movie can take them.
    m_scheme->setMovie(withFrameControl(movie));

    if (!m_pageReady) {
        QEventLoop wait;
        bool ok = false;
        const auto done = connect(page(), &QWebEnginePage::loadFinished, &wait, [&](bool finished) {
            ok = finished;
            wait.quit();
        });
        QTimer::singleShot(LoadTimeoutMs, &wait, &QEventLoop::quit);
        page()->load(QUrl(QStringLiteral("kvqplayer://ruffle/player.html")));
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        disconnect(done);
        if (!ok)
            fail(path, QStringLiteral("проигрыватель не запустился"));
        m_pageReady = true;
    }
    call(QStringLiteral("kvq.load('kvqplayer://movie/greeting.swf'); true"));

    // The frame count comes with the movie's header; the callbacks once its first frame has run.
    QElapsedTimer clock;
    clock.start();
    qint64 framesKnownAt = -1;
    for (;;) {
        // A player file the book cannot give stops the player where the page cannot tell.
        if (!m_scheme->failure().isEmpty())
            fail(path, QStringLiteral("видеопроигрыватель в книге повреждён"), m_scheme->failure());
        const QVariantMap state = call(QStringLiteral("kvq.state()")).toMap();
        if (const QString failure = state.value(QStringLiteral("failure")).toString(); !failure.isEmpty())
            fail(path, QStringLiteral("проигрыватель не смог прочитать ролик"), failure);
        const int frames = state.value(QStringLiteral("frames")).toInt();
        if (frames > 0 && framesKnownAt < 0)
            framesKnownAt = clock.elapsed();
        m_frameControlled = state.value(QStringLiteral("controlled")).toBool();
        if (frames > 0 && (m_frameControlled || clock.elapsed() - framesKnownAt > CallbackWaitMs)) {
            m_totalFrames = frames;
            break;
        }
        if (clock.elapsed() > LoadTimeoutMs) {
            fail(path, QStringLiteral("проигрыватель не ответил"),
                 QStringLiteral("no frame count within %1 ms").arg(LoadTimeoutMs));
        }
        QEventLoop pause;
        QTimer::singleShot(20, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
    m_loaded = true;
    qCDebug(logging::greeting).noquote() << "movie" << path << "-" << m_totalFrames << "frames,"
                                         << (m_frameControlled ? "frame-controlled" : "played as a whole");
}

void RuffleVideoPlayer::play()
{
    requireMovie();
    call(QStringLiteral("kvq.play(); true"));
}

void RuffleVideoPlayer::stop()
{
    requireMovie();
    call(QStringLiteral("kvq.stop(); true"));
}

void RuffleVideoPlayer::gotoFrame(int frame)
{
    requireMovie();
    call(QStringLiteral("kvq.gotoFrame(%1); true").arg(frame));
}

int RuffleVideoPlayer::currentFrame() const
{
    requireMovie();
    return call(QStringLiteral("kvq.currentFrame()")).toInt();
}

bool RuffleVideoPlayer::isPlaying() const
{
    if (!m_loaded)
        return false;
    return call(QStringLiteral("kvq.isPlaying()")).toBool();
}

} // namespace kvq::platform
