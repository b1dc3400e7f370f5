#pragma once

#include "core/greeting/AudioPlayer.h"

#include <memory>

namespace kvq::platform {

// The audio greeting's player, loaded the first time a recording is opened. The player over
// GStreamer travels inside the shell as a module of its own: the media framework and the audio
// server's client come with it, so a book that is only read loads none of
// them. Until a recording is opened it is a player with nothing open.
class LoadedAudioPlayer final : public AudioPlayer {
public:
    LoadedAudioPlayer();
    ~LoadedAudioPlayer() override;

    void open(const QString& path) override;
    bool isOpen() const override { return m_player && m_player->isOpen(); }
    void play() override { player().play(); }
    void stop() override { player().stop(); }
    void pause() override { player().pause(); }
    void setPosition(qint64 ms) override { player().setPosition(ms); }
    qint64 position() const override { return m_player ? m_player->position() : 0; }
    qint64 length() const override { return player().length(); }
    Mode mode() const override { return m_player ? m_player->mode() : Mode::NotOpen; }

private:
    AudioPlayer& player() const;

    std::unique_ptr<AudioPlayer> m_player;
};

} // namespace kvq::platform
