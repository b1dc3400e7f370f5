#pragma once

#include <QString>
#include <functional>

class QObject;

namespace kvq {

// The video greeting's player: a movie of numbered frames, the first one 0. A failing command
// raises kvq::Error.
class VideoPlayer {
public:
    // Told once a movie is ready (an empty text) or cannot be played (the reader's message).
    using OpenDone = std::function<void(const QString& failure)>;

    virtual ~VideoPlayer() = default;

    // Loads the movie from a file and waits until its frame count is known; it starts playing.
    virtual void loadMovie(const QString& path) = 0;
    // Starts loading the movie and returns at once. What the file itself shows to be wrong raises
    // kvq::Error here; otherwise `done` is told from the event loop once the movie is ready to play,
    // its frame count known and its first frame on the screen, or once it turns out it cannot be
    // played. A movie opened meanwhile replaces this one, which is then never told; nor is a
    // `receiver` that is gone. The movie starts playing.
    virtual void openMovie(const QString& path, QObject* receiver, OpenDone done) = 0;
    // Whether a movie has been loaded and answers the commands below.
    virtual bool movieLoaded() const = 0;
    // Makes the player ready for a movie before one is asked for, when nothing waits for it, so that
    // opening the movie later only has to read the movie. Does nothing when it has been done.
    virtual void prepareAhead() = 0;

    virtual int totalFrames() const = 0;
    // Plays on from the current frame.
    virtual void play() = 0;
    // Halts at the current frame.
    virtual void stop() = 0;
    // Shows the frame and halts there.
    virtual void gotoFrame(int frame) = 0;
    virtual int currentFrame() const = 0;
    virtual bool isPlaying() const = 0;
};

} // namespace kvq
