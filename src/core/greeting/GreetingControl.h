#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace kvq {

class AudioPlayer;
class ErrorReporter;
class VideoPlayer;

// The greeting window's player logic without the widgets: which player the buttons drive, the
// position bar's model, whether the bar's change handler is attached, and the position timer.
// The window mirrors the bar's position in its track bar and forwards the reader's drags here.
class GreetingControl : public QObject {
    Q_OBJECT
public:
    enum class Kind { None, Video, Audio };
    // Only the exact words choose a kind; any other spelling, letter case included, chooses none.
    static Kind kindOf(const QString& kindMedia);

    static constexpr int TimerInterval = 59; // ms

    // A player command that fails on a tick of the position timer goes to `errors` (and to the log);
    // without a reporter it is only logged. Either way it ends that tick and the timer runs on.
    GreetingControl(Kind kind, AudioPlayer& audio, VideoPlayer& video, ErrorReporter* errors = nullptr,
                    QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    // The edition's kind is known once its settings are read, which may be after the window exists.
    void setKind(Kind kind) { m_kind = kind; }

    void play();
    void pause();
    void stop();
    void followPosition();
    // The player part of the close button: the greeting stops where it is.
    void windowClosed();
    // At the main window's close: a playing greeting is stopped before its file is deleted.
    void stopGreeting();
    // Whether the player of the edition's kind is playing.
    bool greetingPlaying() const;

    // The bar: its range starts at 0; a position outside the range is brought into it.
    void setBarMaximum(int maximum);
    int barMaximum() const { return m_barMaximum; }
    int barPosition() const { return m_barPosition; }
    // The bar's position changes, by the reader's drag or by the shell; when it does change and the
    // change handler is attached, the handler moves the player there.
    void moveBar(int position);

    void attachBarHandler() { m_barHandlerAttached = true; }
    void detachBarHandler() { m_barHandlerAttached = false; }
    bool barHandlerAttached() const { return m_barHandlerAttached; }
    bool timerActive() const { return m_timer.isActive(); }

signals:
    void barPositionChanged(int position);
    void barMaximumChanged(int maximum);

private:
    void followBar();
    void timerTick();

    Kind m_kind;
    AudioPlayer& m_audio;
    VideoPlayer& m_video;
    ErrorReporter* m_errors;
    int m_barMaximum = 10; // a track bar's design range
    int m_barPosition = 0;
    bool m_barHandlerAttached = false;
    QTimer m_timer;
    // A tick whose player waits, or whose error is being shown, runs a nested event loop; the ticks
    // that come meanwhile are skipped rather than stacked.
    bool m_inTick = false;
};

} // namespace kvq
