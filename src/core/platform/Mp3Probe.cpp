#include "core/platform/Mp3Probe.h"

#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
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

quint32 bigEndian(QByteArrayView b, qsizetype at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8 |
           quint8(b[at + 3]);
}

quint32 littleEndian(QByteArrayView b, qsizetype at)
{
    return quint32(quint8(b[at + 3])) << 24 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 1])) << 8 | quint8(b[at]);
}

// The length in bytes of the MPEG audio frame whose header starts at `at`, or 0 when no valid
// header is there (free-format frames, which real greetings never use, count as none).
qsizetype frameLength(QByteArrayView b, qsizetype at)
{
    if (at + 4 > b.size())
        return 0;
    const quint32 h = bigEndian(b, at);
    if ((h & 0xFFE00000) != 0xFFE00000)
        return 0;
    const int version = (h >> 19) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (h >> 17) & 3;   // 1: III, 2: II, 3: I
    const int bitrateIndex = (h >> 12) & 15;
    const int rateIndex = (h >> 10) & 3;
    const int padding = (h >> 9) & 1;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static constexpr int Bitrates[2][3][15] = {
        // MPEG 1: layer I, II, III
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG 2 and 2.5
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr int Rates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int rate = Rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int bitrate = Bitrates[mpeg1 ? 0 : 1][3 - layer][bitrateIndex] * 1000;
    if (layer == 3)
        return (12 * bitrate / rate + padding) * 4;
    if (layer == 1 && !mpeg1)
        return 72 * bitrate / rate + padding;
    return 144 * bitrate / rate + padding;
}

// Where the audio starts and ends inside a file: past the tags that may stand before the first frame
// (ID3v2, APEv2, Lyrics3, in any order and number) and before the tags at the end (APEv2, Lyrics3,
// ID3v1). The first frame is one followed by a second valid frame right where it ends, so that a
// stray sync pattern inside a tag or picture is not taken for audio. Empty when there is none.
QByteArrayView audioOf(QByteArrayView b)
{
    qsizetype start = 0;
    for (bool skipped = true; skipped;) {
        skipped = false;
        const QByteArrayView rest = b.sliced(start);
        if (rest.startsWith("ID3") && rest.size() >= 10) {
            const qsizetype size = (quint8(rest[6]) & 0x7F) << 21 | (quint8(rest[7]) & 0x7F) << 14 |
                                   (quint8(rest[8]) & 0x7F) << 7 | (quint8(rest[9]) & 0x7F);
            start += 10 + size + ((quint8(rest[5]) & 0x10) ? 10 : 0);
            skipped = true;
        } else if (rest.startsWith("APETAGEX") && rest.size() >= 32) {
            start += 32 + qsizetype(littleEndian(rest, 12)); // the size counts the items and the footer
            skipped = true;
        } else if (rest.startsWith("LYRICSBEGIN")) {
            for (const char* end : {"LYRICS200", "LYRICSEND"}) {
                if (const qsizetype at = rest.indexOf(end); at > 0) {
                    start += at + 9;
                    skipped = true;
                    break;
                }
            }
        }
        start = std::min(start, b.size());
    }

    qsizetype end = b.size();
    if (end - start >= 128 && b.sliced(end - 128).startsWith("TAG"))
        end -= 128;
    if (end - start >= 32 && b.sliced(end - 32).startsWith("APETAGEX"))
        end -=
            std::min<qsizetype>(end - start, qsizetype(littleEndian(b, end - 32 + 12)) +
                                                 ((littleEndian(b, end - 32 + 20) & 0x80000000u) ? 32 : 0));
    if (end - start >= 15 && (b.sliced(end - 9, 9) == "LYRICS200")) {
        const qsizetype size = b.sliced(end - 15, 6).toInt();
        if (size > 0 && size <= end - start - 15)
            end -= size + 15;
    }

    for (qsizetype at = start; at + 4 <= end; ++at) {
        const qsizetype length = frameLength(b, at);
        if (length > 0 && (at + length == end || (at + length < end && frameLength(b, at + length) > 0)))
            return b.sliced(at, end - at);
    }
    return {};
}

// libmpg123 reads the audio from memory through these.
struct MemoryReader {
    QByteArrayView bytes;
    qsizetype position = 0;
};

mpg123_ssize_t readMemory(void* handle, void* buffer, size_t count)
{
    auto* reader = static_cast<MemoryReader*>(handle);
    const qsizetype n = std::min<qsizetype>(qsizetype(count), reader->bytes.size() - reader->position);
    std::memcpy(buffer, reader->bytes.data() + reader->position, size_t(n));
    reader->position += n;
    return n;
}

off_t seekMemory(void* handle, off_t offset, int whence)
{
    auto* reader = static_cast<MemoryReader*>(handle);
    const qsizetype base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? reader->position
                                                : reader->bytes.size();
    const qsizetype target = base + qsizetype(offset);
    if (target < 0 || target > reader->bytes.size())
        return -1;
    reader->position = target;
    return off_t(target);
}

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
    const QByteArray bytes = file.readAll();
    if (bytes.size() != info.size())
        fail(path, QStringLiteral("файл не читается"));
    MemoryReader reader{audioOf(bytes)};
    if (reader.bytes.isEmpty())
        fail(path, QStringLiteral("это не запись MP3"));

    int status = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, &status));
    if (!handle)
        fail(path, QStringLiteral("нет декодера MP3"), QString::fromUtf8(mpg123_plain_strerror(status)));
    const auto decoderSays = [&] { return QString::fromUtf8(mpg123_strerror(handle.get())); };
    // Quiet, and strict: a file that is not MPEG audio must not pass as noise the decoder resynced on.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.);
    mpg123_param(handle.get(), MPG123_RESYNC_LIMIT, 0, 0.);
    if (mpg123_replace_reader_handle(handle.get(), readMemory, seekMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle.get(), &reader) != MPG123_OK)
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
