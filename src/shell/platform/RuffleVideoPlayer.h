#pragma once

#include "core/greeting/VideoPlayer.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWebEngineView>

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
class RuffleVideoPlayer final : public QObject, public VideoPlayer {
    Q_OBJECT
public:
    explicit RuffleVideoPlayer(const PlayerFiles& files, QObject* parent = nullptr);
    ~RuffleVideoPlayer() override;

    QWebEngineView* view() const { return m_view; }

    void loadMovie(const QString& path) override;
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
    // Runs a script in the player's page and waits for its result.
    QVariant call(const QString& script) const;
    void requireMovie() const;

    const PlayerFiles& m_files;
    // The profile and its page are made when the player is first wanted.
    mutable QWebEngineProfile* m_profile = nullptr;
    RufflePlayerScheme* m_scheme;
    mutable QWebEnginePage* m_page = nullptr;
    // Handed to a window, it goes with that window.
    QPointer<QWebEngineView> m_view;
    bool m_pageReady = false;
    bool m_loaded = false;
    bool m_frameControlled = false;
    int m_totalFrames = 0;
};

} // namespace kvq::platform
