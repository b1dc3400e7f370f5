#pragma once

#include "core/greeting/GreetingControl.h"
#include "shell/widgets/ToolWindow.h"

class QLabel;
class QSlider;
class QTimer;
class QToolButton;

namespace kvq {

class AudioPlayer;
class ErrorReporter;
class VideoPlayer;
struct Edition;

// The multimedia greeting window: the edition's audio or video greeting with play, pause and stop
// buttons and a position bar. Shown without blocking the main window. The first show that finds the
// greeting in the book unpacks it into the workspace and lays the window out for its kind; later
// shows find it as it was left. A video greeting's window shows at once, with a loading sign over
// the movie's place and its controls off, until the movie's first frame is on the screen.
class GreetingWindow : public ToolWindow {
    Q_OBJECT
public:
    struct Dependencies {
        const Edition& edition;
        ErrorReporter& errors;
        AudioPlayer& audio;
        VideoPlayer& video;
        // The video player's picture; the window places it, sizes it and shows or hides it.
        QWidget* videoView;
        // The window the greeting is opened from: a message raised before the greeting shows (its
        // file not found) stands on it.
        QWidget* opener = nullptr;
    };
    explicit GreetingWindow(const Dependencies& deps, QWidget* parent = nullptr);

    static constexpr QSize AudioSize{435, 280};
    static constexpr QSize VideoSize{830, 730};

    // At the main window's close, before the greeting's file is deleted.
    void stopGreeting();

    bool greetingPrepared() const { return m_prepared; }
    // Whether the video greeting's movie is being loaded, its loading sign showing.
    bool movieLoading() const { return m_movieLoading; }

    // A page of the book has loaded. Once the reader has been on a page for a moment, a video
    // greeting's player gets ready, so that opening the greeting only has to read the movie.
    void bookPageLoaded();
    GreetingControl& control() { return m_control; }

    void setVisible(bool visible) override;

    // The window's controls, as its layout places them.
    QLabel* caption() const { return m_caption; }
    QToolButton* closeButton() const { return m_closeButton; }
    QToolButton* playButton() const { return m_playButton; }
    QToolButton* pauseButton() const { return m_pauseButton; }
    QToolButton* stopButton() const { return m_stopButton; }
    QLabel* picture() const { return m_picture; }
    QWidget* videoView() const { return m_videoView; }
    QLabel* loadingSign() const { return m_loadingSign; }
    QSlider* positionBar() const { return m_positionBar; }

protected:
    // Escape closes the window, as its close button does.
    void leave() override;

private:
    // Runs each time the window is about to be shown; it may decide the window stays closed.
    void showPhase();
    void closeGreeting();
    void play();
    void pause();
    void stop();
    void prepareVideo();
    void layOutVideo();
    void showVideoView();
    // The player's answer to the movie's loading: an empty failure when its first frame is shown.
    void videoOpened(const QString& failure);
    void prepareVideoAhead();
    void enableVideoControls(bool enabled);
    void prepareAudio();
    // Unpacks one greeting stream into the workspace; false, after the message, when the book lacks it.
    bool extractGreeting(const QString& stream, const QString& missingMessage);
    void resizeWindow(QSize outer);
    void closeWindow();

    const Edition& m_edition;
    QWidget* m_opener;
    ErrorReporter& m_errors;
    AudioPlayer& m_audio;
    VideoPlayer& m_video;
    GreetingControl m_control;
    bool m_prepared = false;
    bool m_movieLoading = false;
    QTimer* m_prepareAheadTimer = nullptr;

    QWidget* m_panel = nullptr;
    QWidget* m_titleStrip = nullptr;
    QToolButton* m_closeButton = nullptr;
    QLabel* m_caption = nullptr;
    QToolButton* m_playButton = nullptr;
    QToolButton* m_pauseButton = nullptr;
    QToolButton* m_stopButton = nullptr;
    QLabel* m_picture = nullptr;
    QWidget* m_videoView = nullptr;
    QLabel* m_loadingSign = nullptr;
    QSlider* m_positionBar = nullptr;
    // Set by a show handling that ends with the window closed.
    bool m_closeRequested = false;
};

} // namespace kvq
