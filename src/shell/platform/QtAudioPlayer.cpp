#include "shell/platform/QtAudioPlayer.h"

#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"
#include "core/platform/Mp3Probe.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace kvq::platform {

namespace {
// How long opening may wait for the media system to take the file.
constexpr int OpenTimeoutMs = 10000;
// How far before the end the media system's report of the end is believed.
constexpr qint64 EndTolerance = 1000;
} // namespace

void QtAudioPlayer::selectBackend()
{
    // The other backend of this Qt build ends the process when no audio device opens.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

QtAudioPlayer::QtAudioPlayer(QObject* parent) : QObject(parent)
{
    selectBackend();
}

// The media system looks through its plugins when its first player is made: not before a greeting
// is opened, so that a book's start does without it.
QMediaPlayer& QtAudioPlayer::player()
{
    if (!m_player) {
        m_output = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
        connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, &QtAudioPlayer::mediaStatusChanged);
    }
    return *m_player;
}

void QtAudioPlayer::open(const QString& path)
{
    m_mode = Mode::NotOpen;
    m_length = 0;
    m_position = 0;
    QMediaPlayer& mediaPlayer = player();
    mediaPlayer.setSource(QUrl());
    const qint64 length = mp3LengthMs(path);

    QEventLoop wait;
    QString failure;
    const auto done = [&] {
        const QMediaPlayer::MediaStatus status = mediaPlayer.mediaStatus();
        if (mediaPlayer.error() != QMediaPlayer::NoError)
            failure = QStringLiteral("проигрыватель не принял запись");
        else if (status == QMediaPlayer::InvalidMedia)
            failure = QStringLiteral("проигрыватель не может воспроизвести эту запись");
        else if (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia)
            return;
        wait.quit();
    };
    const QMetaObject::Connection statusWatch =
        connect(&mediaPlayer, &QMediaPlayer::mediaStatusChanged, &wait, done);
    const QMetaObject::Connection errorWatch =
        connect(&mediaPlayer, &QMediaPlayer::errorOccurred, &wait, done);
    QTimer::singleShot(OpenTimeoutMs, &wait, [&] {
        failure = QStringLiteral("проигрыватель не ответил");
        wait.quit();
    });
    mediaPlayer.setSource(QUrl::fromLocalFile(path));
    done();
    if (failure.isEmpty() && mediaPlayer.mediaStatus() != QMediaPlayer::LoadedMedia &&
        mediaPlayer.mediaStatus() != QMediaPlayer::BufferedMedia)
        wait.exec();
    disconnect(statusWatch);
    disconnect(errorWatch);
    if (!failure.isEmpty()) {
        qCWarning(logging::greeting).noquote()
            << "recording" << path << "refused by the media system:" << failure << "-"
            << mediaPlayer.errorString() << "- status" << mediaPlayer.mediaStatus();
        mediaPlayer.setSource(QUrl());
        throw Error(QStringLiteral("Не удалось открыть аудио-приветствие «%1»: %2.").arg(path, failure));
    }
    m_length = length;
    m_mode = Mode::Stopped;
    // Paused rather than stopped: only a paused pipeline keeps a position it was moved to.
    mediaPlayer.pause();
}

void QtAudioPlayer::requireOpen() const
{
    if (m_mode == Mode::NotOpen)
        throw Error(QStringLiteral("Аудио-приветствие не открыто."));
}

void QtAudioPlayer::play()
{
    requireOpen();
    if (m_mode == Mode::Playing)
        return;
    if (m_position >= m_length)
        m_position = 0;
    startAt(m_position);
}

void QtAudioPlayer::startAt(qint64 ms)
{
    if (m_player->position() != ms)
        m_player->setPosition(ms);
    m_player->play();
    m_mode = Mode::Playing;
    m_startedFrom = ms;
    m_clock.start();
}

void QtAudioPlayer::holdAt(qint64 ms)
{
    m_position = std::clamp<qint64>(ms, 0, m_length);
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
}

void QtAudioPlayer::stop()
{
    requireOpen();
    if (m_mode == Mode::Playing)
        holdAt(m_player->position());
    m_mode = Mode::Stopped;
}

void QtAudioPlayer::pause()
{
    requireOpen();
    if (m_mode == Mode::Playing) {
        holdAt(m_player->position());
        m_mode = Mode::Paused;
    } else if (m_mode == Mode::Paused) {
        startAt(m_position);
    }
}

void QtAudioPlayer::setPosition(qint64 ms)
{
    requireOpen();
    m_position = std::clamp<qint64>(ms, 0, m_length);
    m_player->setPosition(m_position);
}

qint64 QtAudioPlayer::position() const
{
    if (m_mode == Mode::Playing)
        return std::clamp<qint64>(m_player->position(), 0, m_length);
    return m_position;
}

qint64 QtAudioPlayer::length() const
{
    requireOpen();
    return m_length;
}

void QtAudioPlayer::mediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    if (status != QMediaPlayer::EndOfMedia || m_mode != Mode::Playing)
        return;
    // The media system at times reports the end just after a start or a seek; the recording then
    // goes on from where it was played to.
    const qint64 reached = m_startedFrom + m_clock.elapsed();
    if (reached < m_length - EndTolerance) {
        startAt(reached);
        return;
    }
    // Played to the end: the recording stops there, and the next play starts it again.
    m_position = m_length;
    m_mode = Mode::Stopped;
}

} // namespace kvq::platform
