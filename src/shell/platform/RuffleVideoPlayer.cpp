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
#include <optional>

namespace kvq::platform {

namespace {
// How long a movie may take, on the screen, to be read and show its first frame.
constexpr int LoadTimeoutMs = 20000;
// How long one command may wait for the page.
constexpr int CallTimeoutMs = 5000;
// Once the frame count is known, how long (on the screen) to wait for the first frame's callbacks.
constexpr int CallbackWaitMs = 3000;
// How often an opening movie is looked at.
constexpr int CheckIntervalMs = 20;

// `reason` is the reader's; `detail`, when there is one, the player's own words, for the log.
QString refusal(const QString& path, const QString& reason, const QString& detail = {})
{
    qCWarning(logging::greeting).noquote()
        << "movie" << path
        << "refused:" << (detail.isEmpty() ? reason : reason + QStringLiteral(" - ") + detail);
    return QStringLiteral("Не удалось открыть видео-приветствие «%1»: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

[[noreturn]] void fail(const QString& path, const QString& reason, const QString& detail = {})
{
    throw Error(refusal(path, reason, detail));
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
    m_openingCheck.setInterval(CheckIntervalMs);
    connect(&m_openingCheck, &QTimer::timeout, this, &RuffleVideoPlayer::checkOpening);
}

// The player's profile starts the page engine: not before the greeting is wanted or prepared, so
// that the book's start does without it.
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
    connect(m_page, &QWebEnginePage::loadFinished, self, &RuffleVideoPlayer::pageLoaded);
    if (m_view)
        m_view->setPage(m_page);
    return m_page;
}

bool RuffleVideoPlayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Show) {
        page();
        // A movie opened while its view was hidden starts the player with the view.
        if (m_opening && m_pageState == PageState::Empty)
            loadPage();
    }
    return QObject::eventFilter(watched, event);
}

RuffleVideoPlayer::~RuffleVideoPlayer()
{
    // An answer the page gives while it goes finds no opening to take it.
    ++m_openingNumber;
    m_opening.reset();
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

void RuffleVideoPlayer::loadPage()
{
    if (m_pageState != PageState::Empty)
        return;
    m_pageState = PageState::Loading;
    page()->load(QUrl(QStringLiteral("kvqplayer://ruffle/player.html")));
}

void RuffleVideoPlayer::prepareAhead()
{
    // Without a whole player there is nothing to prepare; opening a movie says what is wrong.
    if (m_prepareAsked || !m_files.present())
        return;
    m_prepareAsked = true;
    if (m_pageState == PageState::Empty)
        loadPage();
    else if (m_pageState == PageState::Ready && !m_opening && !m_loaded)
        page()->runJavaScript(QStringLiteral("kvq.prepare()"));
}

void RuffleVideoPlayer::pageLoaded(bool ok)
{
    if (m_pageState != PageState::Loading)
        return;
    if (!ok) {
        // The next movie tries the page again.
        m_pageState = PageState::Empty;
        if (m_opening)
            refuseOpening(QStringLiteral("проигрыватель не запустился"), {});
        return;
    }
    m_pageState = PageState::Ready;
    qCDebug(logging::greeting) << "player page loaded";
    if (m_opening)
        startMovie();
    else if (m_prepareAsked && !m_loaded)
        page()->runJavaScript(QStringLiteral("kvq.prepare()"));
}

void RuffleVideoPlayer::loadMovie(const QString& path)
{
    std::optional<QString> outcome;
    QEventLoop wait;
    openMovie(path, this, [&](const QString& failure) {
        outcome = failure;
        wait.quit();
    });
    if (m_opening)
        loadPage();
    // The limit holds for a view the reader never sees too, whose page runs no frames.
    QTimer::singleShot(LoadTimeoutMs + CallbackWaitMs, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome) {
        ++m_openingNumber;
        m_opening.reset();
        m_openingCheck.stop();
        fail(path, QStringLiteral("проигрыватель не ответил"),
             QStringLiteral("no first frame within %1 ms").arg(LoadTimeoutMs + CallbackWaitMs));
    }
    if (!outcome->isEmpty())
        throw Error(*outcome);
}

void RuffleVideoPlayer::openMovie(const QString& path, QObject* receiver, OpenDone done)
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
    // A player file the book could not give once, it never gives: the player prepared ahead may
    // have met it.
    if (!m_scheme->failure().isEmpty())
        fail(path, QStringLiteral("видеопроигрыватель в книге повреждён"), m_scheme->failure());
    // Movies made without the frame-control callbacks get them added, where the movie can take them.
    m_scheme->setMovie(withFrameControl(movie));

    ++m_openingNumber;
    m_stateAsked = false;
    m_opening = Opening{path, receiver, std::move(done)};
    m_sinceCheck.start();
    m_openingCheck.start();
    qCDebug(logging::greeting).noquote()
        << "opening movie" << path
        << (m_pageState == PageState::Ready ? "in the ready player" : "with the player's start");
    // The page engine's start is the heavy part of an opening: with the view hidden it waits for the
    // view to show, so that a window showing the movie can be drawn first.
    if (m_pageState == PageState::Ready)
        startMovie();
    else if (!m_view || m_view->isVisible())
        loadPage();
}

void RuffleVideoPlayer::startMovie()
{
    page()->runJavaScript(QStringLiteral("kvq.load('kvqplayer://movie/greeting.swf')"));
    m_opening->started = true;
}

// The frame count comes with the movie's header; the callbacks once its first frame has run, and
// the page tells when that frame has been drawn.
void RuffleVideoPlayer::checkOpening()
{
    if (!m_opening) {
        m_openingCheck.stop();
        return;
    }
    const qint64 step = m_sinceCheck.restart();
    if (m_view && m_view->isVisible())
        m_opening->shownMs += step;
    // A player file the book cannot give stops the player where the page cannot tell.
    if (!m_scheme->failure().isEmpty()) {
        refuseOpening(QStringLiteral("видеопроигрыватель в книге повреждён"), m_scheme->failure());
        return;
    }
    if (m_opening->shownMs > LoadTimeoutMs) {
        refuseOpening(QStringLiteral("проигрыватель не ответил"),
                      QStringLiteral("no first frame within %1 ms on the screen").arg(LoadTimeoutMs));
        return;
    }
    if (!m_opening->started || m_stateAsked)
        return;
    m_stateAsked = true;
    const int number = m_openingNumber;
    // The answer is taken from the event loop, not inside the engine's callback: the receiver's
    // commands to the page wait for answers that the engine gives no callback while another runs.
    page()->runJavaScript(QStringLiteral("kvq.state()"),
                          [self = QPointer(this), number](const QVariant& state) {
                              if (!self)
                                  return;
                              QMetaObject::invokeMethod(
                                  self,
                                  [self, number, map = state.toMap()] {
                                      if (!self || number != self->m_openingNumber)
                                          return;
                                      self->m_stateAsked = false;
                                      self->takeState(map);
                                  },
                                  Qt::QueuedConnection);
                          });
}

void RuffleVideoPlayer::takeState(const QVariantMap& state)
{
    if (const QString failure = state.value(QStringLiteral("failure")).toString(); !failure.isEmpty()) {
        refuseOpening(QStringLiteral("проигрыватель не смог прочитать ролик"), failure);
        return;
    }
    const int frames = state.value(QStringLiteral("frames")).toInt();
    if (frames <= 0)
        return;
    if (m_opening->framesKnownAt < 0) {
        m_opening->framesKnownAt = m_opening->shownMs;
        qCDebug(logging::greeting) << "movie's frame count known:" << frames;
    }
    const bool controlled = state.value(QStringLiteral("controlled")).toBool();
    if (controlled ? !state.value(QStringLiteral("shown")).toBool()
                   : m_opening->shownMs - m_opening->framesKnownAt <= CallbackWaitMs)
        return;
    m_totalFrames = frames;
    m_frameControlled = controlled;
    m_loaded = true;
    qCDebug(logging::greeting).noquote() << "movie" << m_opening->path << "-" << m_totalFrames << "frames,"
                                         << (m_frameControlled ? "frame-controlled" : "played as a whole");
    finishOpening({});
}

void RuffleVideoPlayer::refuseOpening(const QString& reason, const QString& detail)
{
    finishOpening(refusal(m_opening->path, reason, detail));
}

void RuffleVideoPlayer::finishOpening(const QString& failure)
{
    Opening opening = std::move(*m_opening);
    m_opening.reset();
    ++m_openingNumber;
    m_stateAsked = false;
    m_openingCheck.stop();
    if (opening.receiver && opening.done)
        opening.done(failure);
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
