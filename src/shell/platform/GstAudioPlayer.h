#pragma once

#include "core/greeting/AudioPlayer.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <mutex>

typedef struct _GstElement GstElement;

namespace kvq::platform {

// The audio greeting's player over GStreamer's playbin. Opening prerolls the recording in the
// paused state, so that every later command is a state change or a seek on a pipeline that holds
// its stream. Stop keeps the position (the pipeline pauses), and the length comes from the file
// itself, which a streaming player may know only once it has played. The end of the recording and
// a failure while it plays come from the pipeline's threads and are taken in the event loop.
class GstAudioPlayer final : public QObject, public AudioPlayer {
    Q_OBJECT
public:
    explicit GstAudioPlayer(QObject* parent = nullptr);
    ~GstAudioPlayer() override;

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
    struct Bus;

    void close();
    void requireOpen() const;
    void startFromPosition();
    void seekToPosition();
    void holdAt(qint64 ms);
    qint64 pipelinePosition() const;
    void reachedEnd();
    void failedWhilePlaying(const QString& detail);

    GstElement* m_pipeline = nullptr;
    Mode m_mode = Mode::NotOpen;
    qint64 m_length = 0;
    // Where the recording stands while it does not play.
    qint64 m_position = 0;
    // The pipeline stands elsewhere than m_position: the next play seeks first.
    bool m_seekFirst = false;
    // The last error the pipeline reported, written on its threads.
    std::mutex m_errorLock;
    QString m_error;
};

} // namespace kvq::platform
