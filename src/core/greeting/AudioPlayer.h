#pragma once

#include <QString>
#include <QtGlobal>

namespace kvq {

// The audio greeting's player. Positions and the length are in milliseconds. Every command but
// open raises kvq::Error when no file is open.
class AudioPlayer {
public:
    enum class Mode { NotOpen, Stopped, Playing, Paused };

    virtual ~AudioPlayer() = default;

    // Opens the recording; raises kvq::Error with a text the reader can act on when the file is
    // missing, empty or not a recording the player can play. A newly opened file stands at 0.
    virtual void open(const QString& path) = 0;
    virtual bool isOpen() const = 0;
    // Plays from the current position; standing at the end, it starts again from the beginning.
    virtual void play() = 0;
    // Stops, keeping the position.
    virtual void stop() = 0;
    // Pauses when playing, resumes when paused, and does nothing otherwise.
    virtual void pause() = 0;
    virtual void setPosition(qint64 ms) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 length() const = 0;
    virtual Mode mode() const = 0;
};

} // namespace kvq
