/*
 * Drives the player matching the edition's kind and keeps the bar model in step with it, in one of
 * two directions. While the greeting plays, the timer reads the player's position into the bar
 * every 59 ms with the bar handler detached, so those bar moves do not seek. While it is stopped
 * or paused, the handler is attached, so a bar move from a drag seeks the player. Each command
 * sets the timer and the handler together. With kind None the player calls are skipped, but the
 * timer and handler still change.
 */
#include "core/greeting/GreetingControl.h"

#include "core/greeting/AudioPlayer.h"
#include "core/greeting/VideoPlayer.h"
#include "core/platform/Error.h"
#include "core/platform/ErrorReporter.h"
#include "core/platform/LogCategories.h"

#include <QScopeGuard>
#include <algorithm>
#include <exception>
#include <limits>

namespace kvq {

GreetingControl::Kind GreetingControl::kindOf(const QString& kindMedia)
{
    if (kindMedia == u"Video")
        return Kind::Video;
    if (kindMedia == u"Audio")
        return Kind::Audio;
    return Kind::None;
}

GreetingControl::GreetingControl(Kind kind, AudioPlayer& audio, VideoPlayer& video, ErrorReporter* errors,
                                 QObject* parent)
    : QObject(parent), m_kind(kind), m_audio(audio), m_video(video), m_errors(errors)
{
    m_timer.setInterval(TimerInterval);
    connect(&m_timer, &QTimer::timeout, this, &GreetingControl::timerTick);
}

// A tick comes from the event loop, so nothing the player raises may leave it: the error ends the
// tick and is reported like any failing command.
void GreetingControl::timerTick()
{
    // The scope guard clears the flag on every exit from the tick.
    if (m_inTick)
        return;
    m_inTick = true;
    const auto tickOver = qScopeGuard([this] { m_inTick = false; });
    QString failure;
    try {
        followPosition();
    } catch (const Error& error) {
        failure = error.text();
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    // Only a failure with some text is logged and reported.
    if (!failure.isEmpty()) {
        qCWarning(logging::greeting).noquote() << "position timer:" << failure;
        if (m_errors)
            m_errors->report(failure);
    }
}

void GreetingControl::play()
{
    // Detached first, so the timer's bar updates do not seek the player back.
    detachBarHandler();
    m_timer.start();
    if (m_kind == Kind::Video)
        m_video.play();
    else if (m_kind == Kind::Audio)
        m_audio.play();
}

void GreetingControl::pause()
{
    // The video has no pause: stop halts at the current frame, so a video is no longer playing
    // afterwards and the else branch below runs.
    if (m_kind == Kind::Video)
        m_video.stop();
    else if (m_kind == Kind::Audio)
        m_audio.pause();
    // Pause pressed on a paused recording resumes it: the bar then follows the sound again.
    if (greetingPlaying()) {
        detachBarHandler();
        m_timer.start();
    } else {
        m_timer.stop();
        followPosition(); // the bar shows where the sound halted, not the timer's last look
        // Attached only after followPosition, which detaches it, so bringing the bar to the halt
        // point does not seek.
        attachBarHandler();
    }
}

void GreetingControl::stop()
{
    // The handler is attached before moveBar(0), so a bar that was elsewhere seeks the player to
    // 0. The explicit seek below covers a bar already at 0, where moveBar returns early.
    m_timer.stop();
    attachBarHandler();
    if (m_kind == Kind::Video)
        m_video.stop();
    else if (m_kind == Kind::Audio)
        m_audio.stop();
    moveBar(0);
    if (m_kind == Kind::Video)
        m_video.gotoFrame(0);
    else if (m_kind == Kind::Audio)
        m_audio.setPosition(0);
}

void GreetingControl::followBar()
{
    if (m_kind == Kind::Video)
        m_video.gotoFrame(m_barPosition);
    else if (m_kind == Kind::Audio)
        m_audio.setPosition(m_barPosition);
}

void GreetingControl::followPosition()
{
    detachBarHandler();
    if (m_kind == Kind::Video) {
        moveBar(m_video.currentFrame());
    } else if (m_kind == Kind::Audio) {
        // Clamped into the int range of the bar; a negative position shows as 0.
        const qint64 position = std::clamp<qint64>(m_audio.position(), 0, std::numeric_limits<int>::max());
        moveBar(static_cast<int>(position));
    }
}

void GreetingControl::windowClosed()
{
    // A recording that could not be opened, or a movie still loading, has nothing to stop; refusing
    // would keep the window open.
    if (m_kind == Kind::Video && m_video.movieLoaded())
        m_video.stop();
    else if (m_kind == Kind::Audio && m_audio.isOpen())
        m_audio.stop();
}

bool GreetingControl::greetingPlaying() const
{
    // For audio, isOpen is asked first, since the player's other calls raise when no file is open.
    if (m_kind == Kind::Video)
        return m_video.isPlaying();
    if (m_kind == Kind::Audio)
        return m_audio.isOpen() && m_audio.mode() == AudioPlayer::Mode::Playing;
    return false;
}

void GreetingControl::stopGreeting()
{
    if (!greetingPlaying())
        return;
    // Reached only while greetingPlaying is true, which never holds for kind None, so the else
    // branch is the audio player.
    if (m_kind == Kind::Video)
        m_video.stop();
    else
        m_audio.stop();
}

void GreetingControl::setBarMaximum(int maximum)
{
    // A negative maximum becomes 0, and the signal is emitted even when the value is unchanged.
    // Example: position 10 and maximum set to 4 move the bar to 4, which seeks the player if the
    // handler is attached.
    m_barMaximum = std::max(0, maximum);
    emit barMaximumChanged(m_barMaximum);
    if (m_barPosition > m_barMaximum)
        moveBar(m_barMaximum);
}

void GreetingControl::moveBar(int position)
{
    // With maximum 10, moveBar(15) stores 10. A position equal to the current one emits nothing
    // and does not seek.
    position = std::clamp(position, 0, m_barMaximum);
    if (position == m_barPosition)
        return;
    m_barPosition = position;
    emit barPositionChanged(position);
    if (m_barHandlerAttached)
        followBar();
}

} // namespace kvq
