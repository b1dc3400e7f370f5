#pragma once

#include "core/greeting/VideoPlayer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWebEngineView>
#include <optional>

class QWebEngineProfile;
class QWebEnginePage;

namespace kvq {
class PlayerFiles;
}

namespace kvq::platform {

class RufflePlayerScheme;

// The video greeting's player: the movie plays in a web view through the Flash player (Ruffle) the
// book carries, served from the book's package. Every command waits for the page's
// answer, so the greeting's handlers see the player as the commands left it. Frame numbers start
// at 0. Movies with the frame-control callbacks in their first frame (ActionScript 2 movies of
// version 8 or later are given them on loading) can be halted at, moved to and asked for a frame;
// others (ActionScript 3, older versions) play and halt as a whole and report frame 0.
//
// Most of a first movie's wait is the player's own start: its page process, and compiling the
// player's program (some megabytes of WebAssembly). prepareAhead() does that without a movie, so
// that a movie opened later only has to be read. The page runs a movie's frames only while the view
// is on the screen, so a movie is ready once the view has shown its first frame. A movie opened
// while the player has not started and its view is hidden starts the player when the view shows.
class RuffleVideoPlayer final : public QObject, public VideoPlayer {
    Q_OBJECT
public:
    explicit RuffleVideoPlayer(const PlayerFiles& files, QObject* parent = nullptr);
    ~RuffleVideoPlayer() override;

    QWebEngineView* view() const { return m_view; }

    void loadMovie(const QString& path) override;
    void openMovie(const QString& path, QObject* receiver, OpenDone done) override;
    bool movieLoaded() const override { return m_loaded; }
    void prepareAhead() override;
    int totalFrames() const override { return m_totalFrames; }
    void play() override;
    void stop() override;
    void gotoFrame(int frame) override;
    int currentFrame() const override;
    bool isPlaying() const override;
    // Whether the loaded movie answers frame commands.
    bool frameControlled() const { return m_frameControlled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWebEnginePage* page() const;
    enum class PageState { Empty, Loading, Ready };
    // The movie being opened, from openMovie until its receiver is told.
    struct Opening {
        QString path;
        QPointer<QObject> receiver;
        OpenDone done;
        bool started = false;
        // Time on the screen: the page runs no frames while the view is hidden.
        qint64 shownMs = 0;
        qint64 framesKnownAt = -1;
    };

    // Runs a script in the player's page and waits for its result.
    QVariant call(const QString& script) const;
    void requireMovie() const;
    void loadPage();
    void pageLoaded(bool ok);
    void startMovie();
    void checkOpening();
    void takeState(const QVariantMap& state);
    // Ends the opening: an empty failure when the movie is ready.
    void finishOpening(const QString& failure);
    void refuseOpening(const QString& reason, const QString& detail);

    const PlayerFiles& m_files;
    // The profile and its page are made when the player is first wanted.
    mutable QWebEngineProfile* m_profile = nullptr;
    RufflePlayerScheme* m_scheme;
    mutable QWebEnginePage* m_page = nullptr;
    // Handed to a window, it goes with that window.
    QPointer<QWebEngineView> m_view;
    PageState m_pageState = PageState::Empty;
    bool m_prepareAsked = false;
    std::optional<Opening> m_opening;
    // Tells an answer to an opening from one given to an opening since replaced or ended.
    int m_openingNumber = 0;
    bool m_stateAsked = false;
    QTimer m_openingCheck;
    QElapsedTimer m_sinceCheck;
    bool m_loaded = false;
    bool m_frameControlled = false;
    int m_totalFrames = 0;
};

} // namespace kvq::platform
