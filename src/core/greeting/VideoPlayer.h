#pragma once

#include <QString>

namespace kvq {

// The video greeting's player: a movie of numbered frames, the first one 0. A failing command
// raises kvq::Error.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;

    // Loads the movie from a file and waits until its frame count is known; it starts playing.
    virtual void loadMovie(const QString& path) = 0;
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
