#pragma once

#include "core/greeting/AudioPlayer.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QObject>
#include <memory>

namespace kvq::platform {

// The audio greeting's player over Qt Multimedia. The media system's own notion of stop rewinds
// and its duration may read 0 before playback, so the player keeps its own mode, stops by pausing,
// and takes the exact length from the file itself.
class QtAudioPlayer final : public QObject, public AudioPlayer {
    Q_OBJECT
public:
    // Chooses the media backend that runs here with no sound device; call before the first player.
    static void selectBackend();

    explicit QtAudioPlayer(QObject* parent = nullptr);

    void open(const QString& path) override;
    bool isOpen() const override { return m_mode != Mode::NotOpen; }
    void play() override;
    void stop() override;
    void pause() override;
    void setPosition(qint64 ms) override;
    qint64 position() const override;
    qint64 length() const override;
    Mode mode() const override { return m_mode; }

private:
    QMediaPlayer& player();
    void requireOpen() const;
    void mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void holdAt(qint64 ms);
    void startAt(qint64 ms);

    // Made with the first recording opened; the output outlives the player that plays into it.
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    Mode m_mode = Mode::NotOpen;
    qint64 m_length = 0;
    // Where the recording stands while it does not play.
    qint64 m_position = 0;
    // Where and when the current playing started.
    qint64 m_startedFrom = 0;
    QElapsedTimer m_clock;
};

} // namespace kvq::platform
