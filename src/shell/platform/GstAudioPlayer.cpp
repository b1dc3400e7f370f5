#include "shell/platform/GstAudioPlayer.h"

#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"
#include "core/platform/Mp3Probe.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gst/gst.h>

namespace kvq::platform {

namespace {
// How long opening may wait for the pipeline to take the file.
constexpr qint64 OpenTimeoutMs = 10000;
// How far before the end a reported end is believed: one reported for an earlier play, taken
// after the reader started the recording again, is not.
constexpr qint64 EndTolerance = 1000;
// playbin's flags: sound only, with its own volume; no video or subtitle branches.
constexpr guint AudioOnlyFlags = 0x2 | 0x10;

[[noreturn]] void refuse(const QString& path, const QString& reason, const QString& detail)
{
    qCWarning(logging::greeting).noquote()
        << "recording" << path << "refused by the media framework:" << reason << "-" << detail;
    throw Error(QStringLiteral("Не удалось открыть аудио-приветствие «%1»: %2.")
                    .arg(QDir::toNativeSeparators(path), reason));
}

bool frameworkStarted(QString* failure)
{
    static const QString startFailure = [] {
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error))
            return QString();
        const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("gst_init failed");
        g_clear_error(&error);
        return text;
    }();
    *failure = startFailure;
    return startFailure.isEmpty();
}
} // namespace

// Runs on the pipeline's threads: only the error text is kept there; the rest goes to the event
// loop, where a player already gone takes nothing.
struct GstAudioPlayer::Bus {
    static GstBusSyncReply message(GstBus*, GstMessage* message, gpointer data)
    {
        auto* self = static_cast<GstAudioPlayer*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            QMetaObject::invokeMethod(self, &GstAudioPlayer::reachedEnd, Qt::QueuedConnection);
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(message, &error, &debug);
            const QString text = QString::fromUtf8(error ? error->message : "unknown error") +
                                 (debug ? QStringLiteral(" (%1)").arg(QString::fromUtf8(debug)) : QString());
            g_clear_error(&error);
            g_free(debug);
            {
                const std::lock_guard lock(self->m_errorLock);
                self->m_error = text;
            }
            QMetaObject::invokeMethod(
                self, [self, text] { self->failedWhilePlaying(text); }, Qt::QueuedConnection);
            break;
        }
        default:
            break;
        }
        return GST_BUS_DROP;
    }
};

GstAudioPlayer::GstAudioPlayer(QObject* parent) : QObject(parent) {}

GstAudioPlayer::~GstAudioPlayer()
{
    close();
}

void GstAudioPlayer::close()
{
    m_mode = Mode::NotOpen;
    m_length = 0;
    m_position = 0;
    m_seekFirst = false;
    if (!m_pipeline)
        return;
    // The null state stops the pipeline's threads before it returns: no message comes after.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
}

void GstAudioPlayer::open(const QString& path)
{
    close();
    // Missing, empty or not MPEG audio: said in the reader's words before the pipeline sees it.
    const qint64 length = mp3LengthMs(path);

    QString failure;
    if (!frameworkStarted(&failure))
        refuse(path, QStringLiteral("проигрыватель не загрузился"), failure);
    m_pipeline = gst_element_factory_make("playbin", nullptr);
    if (!m_pipeline)
        refuse(path, QStringLiteral("проигрыватель не загрузился"), QStringLiteral("no playbin element"));
    gst_object_ref_sink(m_pipeline);
    {
        const std::lock_guard lock(m_errorLock);
        m_error.clear();
    }
    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, &Bus::message, this, nullptr);
    gst_object_unref(bus);

    gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
    g_object_set(m_pipeline, "uri", uri, "flags", AudioOnlyFlags, nullptr);
    g_free(uri);

    GstStateChangeReturn change = gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    if (change == GST_STATE_CHANGE_ASYNC)
        change = gst_element_get_state(m_pipeline, nullptr, nullptr, OpenTimeoutMs * GST_MSECOND);
    if (change == GST_STATE_CHANGE_FAILURE || change == GST_STATE_CHANGE_ASYNC) {
        QString detail;
        {
            const std::lock_guard lock(m_errorLock);
            detail = m_error;
        }
        close();
        if (change == GST_STATE_CHANGE_ASYNC)
            refuse(path, QStringLiteral("проигрыватель не ответил"),
                   QStringLiteral("not ready within %1 ms").arg(OpenTimeoutMs));
        refuse(path, QStringLiteral("проигрыватель не может воспроизвести эту запись"), detail);
    }
    m_length = length;
    m_mode = Mode::Stopped;
}

void GstAudioPlayer::requireOpen() const
{
    if (m_mode == Mode::NotOpen)
        throw Error(QStringLiteral("Аудио-приветствие не открыто."));
}

void GstAudioPlayer::play()
{
    requireOpen();
    if (m_mode == Mode::Playing)
        return;
    if (m_position >= m_length) {
        m_position = 0;
        m_seekFirst = true;
    }
    startFromPosition();
}

void GstAudioPlayer::startFromPosition()
{
    if (m_seekFirst)
        seekToPosition();
    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    m_mode = Mode::Playing;
}

void GstAudioPlayer::seekToPosition()
{
    gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            m_position * GST_MSECOND);
    m_seekFirst = false;
}

void GstAudioPlayer::holdAt(qint64 ms)
{
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    m_position = std::clamp<qint64>(ms, 0, m_length);
}

void GstAudioPlayer::stop()
{
    requireOpen();
    if (m_mode == Mode::Playing)
        holdAt(pipelinePosition());
    m_mode = Mode::Stopped;
}

void GstAudioPlayer::pause()
{
    requireOpen();
    if (m_mode == Mode::Playing) {
        holdAt(pipelinePosition());
        m_mode = Mode::Paused;
    } else if (m_mode == Mode::Paused) {
        startFromPosition();
    }
}

void GstAudioPlayer::setPosition(qint64 ms)
{
    requireOpen();
    m_position = std::clamp<qint64>(ms, 0, m_length);
    // At once, also while it does not play: the paused pipeline gets its sound ready there, and the
    // next play starts without waiting for it.
    seekToPosition();
}

qint64 GstAudioPlayer::pipelinePosition() const
{
    gint64 at = 0;
    if (!gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &at))
        return m_position;
    return std::clamp<qint64>(at / GST_MSECOND, 0, m_length);
}

qint64 GstAudioPlayer::position() const
{
    return m_mode == Mode::Playing ? pipelinePosition() : m_position;
}

qint64 GstAudioPlayer::length() const
{
    requireOpen();
    return m_length;
}

// Played to the end: the recording stops there, and the next play starts it again.
void GstAudioPlayer::reachedEnd()
{
    if (m_mode != Mode::Playing || pipelinePosition() < m_length - EndTolerance)
        return;
    holdAt(m_length);
    m_mode = Mode::Stopped;
}

// The sound device went away, say: the greeting stops where it was; play tries again from there.
void GstAudioPlayer::failedWhilePlaying(const QString& detail)
{
    if (m_mode != Mode::Playing)
        return;
    qCWarning(logging::greeting).noquote() << "the recording stopped playing:" << detail;
    holdAt(pipelinePosition());
    m_seekFirst = true;
    m_mode = Mode::Stopped;
}

} // namespace kvq::platform
