#include "core/platform/Mp3Probe.h"

#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <mpg123.h>

namespace kvq::platform {

namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

// `reason` is the reader's; `detail`, when there is one, the decoder's own words, for the log.
[[noreturn]] void fail(const QString& path, const QString& reason, const QString& detail = {})
{
    qCWarning(logging::greeting).noquote()
        << "recording" << path
        << "refused:" << (detail.isEmpty() ? reason : reason + QStringLiteral(" - ") + detail);
    throw Error(QStringLiteral("Не удалось открыть аудио-приветствие «%1»: %2.")
                    .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

qint64 mp3LengthMs(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        fail(path, QStringLiteral("файл не найден"));
    if (!info.isFile())
        fail(path, QStringLiteral("это не файл"));
    if (info.size() == 0)
        fail(path, QStringLiteral("файл пуст"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, QStringLiteral("файл не читается"), file.errorString());

    int status = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, &status));
    if (!handle)
        fail(path, QStringLiteral("нет декодера MP3"), QString::fromUtf8(mpg123_plain_strerror(status)));
    const auto decoderSays = [&] { return QString::fromUtf8(mpg123_strerror(handle.get())); };
    // Quiet, and strict: a file that is not MPEG audio must not pass as noise the decoder resynced on.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.);
    mpg123_param(handle.get(), MPG123_RESYNC_LIMIT, 0, 0.);
    if (mpg123_open_fd(handle.get(), file.handle()) != MPG123_OK)
        fail(path, QStringLiteral("файл не читается"), decoderSays());

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
        fail(path, QStringLiteral("это не запись MP3"), decoderSays());
    if (mpg123_scan(handle.get()) != MPG123_OK)
        fail(path, QStringLiteral("запись повреждена"), decoderSays());
    const off_t samples = mpg123_length(handle.get());
    if (samples <= 0)
        fail(path, QStringLiteral("в записи нет звука"), QStringLiteral("%1 samples").arg(qint64(samples)));
    const qint64 lengthMs = static_cast<qint64>(samples) * 1000 / rate;
    qCDebug(logging::greeting).noquote()
        << "recording" << path << "-" << lengthMs << "ms at" << rate << "Hz," << channels << "channels";
    return lengthMs;
}

} // namespace kvq::platform
