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

// The name of the kind of recording or document a file's first bytes show, for the formats a
// greeting is most often mistaken for; null when they show none of them. libmpg123 finds frame sync
// patterns in PCM samples and page data just as well, and would measure noise.
const char* otherFormat(QByteArrayView b)
{
    struct Signature {
        qsizetype at;
        const char* bytes;
        const char* name;
    };
    static constexpr Signature Signatures[] = {
        {8, "WAVE", "WAV"}, {0, "OggS", "Ogg"}, {0, "fLaC", "FLAC"}, {4, "ftyp", "MP4"}, {0, "FORM", "AIFF"},
    };
    for (const Signature& s : Signatures) {
        if (b.sliced(std::min(s.at, b.size())).startsWith(s.bytes) && (s.at != 8 || b.startsWith("RIFF")))
            return s.name;
    }
    return nullptr;
}

qsizetype syncSafe(QByteArrayView b, qsizetype at)
{
    return (quint8(b[at]) & 0x7F) << 21 | (quint8(b[at + 1]) & 0x7F) << 14 | (quint8(b[at + 2]) & 0x7F) << 7 |
           (quint8(b[at + 3]) & 0x7F);
}

// Where the audio starts and ends inside a file: past the tags that may stand before the first frame
// (ID3v2, APEv2, Lyrics3) and before the tags at the end (ID3v2 with its footer, APEv2, Lyrics3,
// ID3v1), each side in any order and number, as taggers append them. The first frame is one
// followed by a second valid frame right where it ends, so that a stray sync pattern inside a tag or
// picture is not taken for audio. Empty when there is none.
QByteArrayView audioOf(QByteArrayView b)
{
    qsizetype start = 0;
    for (bool skipped = true; skipped;) {
        skipped = false;
        const QByteArrayView rest = b.sliced(start);
        if (rest.startsWith("ID3") && rest.size() >= 10) {
            start += 10 + syncSafe(rest, 6) + ((quint8(rest[5]) & 0x10) ? 10 : 0);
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
    for (qsizetype before = -1; before != end;) {
        before = end;
        const QByteArrayView rest = b.sliced(start, end - start);
        const qsizetype size = rest.size();
        if (size >= 128 && rest.sliced(size - 128).startsWith("TAG")) {
            end -= 128;
        } else if (size >= 10 && rest.sliced(size - 10).startsWith("3DI")) {
            end -= std::min(size, 20 + syncSafe(rest, size - 4));
        } else if (size >= 32 && rest.sliced(size - 32).startsWith("APETAGEX")) {
            const qsizetype items = qsizetype(littleEndian(rest, size - 32 + 12)); // with the footer
            const bool header = littleEndian(rest, size - 32 + 20) & 0x80000000u;
            end -= std::min(size, items + (header ? 32 : 0));
        } else if (size >= 15 && rest.sliced(size - 9) == "LYRICS200") {
            const qsizetype lyrics = rest.sliced(size - 15, 6).toInt();
            if (lyrics > 0 && lyrics <= size - 15)
                end -= lyrics + 15;
        } else if (size >= 9 && rest.sliced(size - 9) == "LYRICSEND") {
            // version 1 has no size: its text is at most 5100 bytes after the begin marker
            const qsizetype from = std::max<qsizetype>(0, size - 9 - 5100 - 11);
            if (const qsizetype at = rest.lastIndexOf("LYRICSBEGIN"); at >= from)
                end = start + at;
        }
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

struct Decoded {
    qint64 samples = 0; // per channel
    long rate = 0;
    int channels = 0;
};

// Decodes the audio through to its end and counts what comes out: the length a player plays, with
// the encoder's delay and padding taken off (`gapless`) as GStreamer takes them off, and whatever
// the frames' headers or a Xing/VBRI table claim. Sound decoded before a damaged frame counts, as a
// player plays it up to there.
Decoded decode(const QString& path, QByteArrayView audio, bool gapless)
{
    int status = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, &status));
    if (!handle)
        fail(path, QStringLiteral("нет декодера MP3"), QString::fromUtf8(mpg123_plain_strerror(status)));
    const auto decoderSays = [&] { return QString::fromUtf8(mpg123_strerror(handle.get())); };
    // Quiet. The decoder's own resync stays on: real recordings cut or joined in an editor have a
    // stray byte between frames, which players skip as well; what is no MPEG audio at all was turned
    // away before, by its first frames.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.);
    mpg123_param(handle.get(), gapless ? MPG123_ADD_FLAGS : MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.);
    MemoryReader reader{audio};
    if (mpg123_replace_reader_handle(handle.get(), readMemory, seekMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle.get(), &reader) != MPG123_OK)
        fail(path, QStringLiteral("файл не читается"), decoderSays());

    Decoded decoded;
    int encoding = 0;
    if (mpg123_getformat(handle.get(), &decoded.rate, &decoded.channels, &encoding) != MPG123_OK ||
        decoded.rate <= 0 || decoded.channels <= 0)
        fail(path, QStringLiteral("это не запись MP3"), decoderSays());
    qint64 bytes = 0;
    for (;;) {
        off_t frame = 0;
        unsigned char* pcm = nullptr;
        size_t size = 0;
        status = mpg123_decode_frame(handle.get(), &frame, &pcm, &size);
        if (status == MPG123_NEW_FORMAT) {
            // The frames' format does not change within a recording a player accepts; the count so
            // far is kept in the format it was decoded in.
            decoded.samples += bytes / (decoded.channels * mpg123_encsize(encoding));
            bytes = 0;
            mpg123_getformat(handle.get(), &decoded.rate, &decoded.channels, &encoding);
        } else if (status != MPG123_OK) {
            break;
        }
        bytes += qint64(size);
    }
    decoded.samples += bytes / (decoded.channels * mpg123_encsize(encoding));
    if (status != MPG123_DONE) {
        if (decoded.samples == 0)
            fail(path, QStringLiteral("запись повреждена"), decoderSays());
        qCInfo(logging::greeting).noquote()
            << "recording" << path << "ends in damaged data, measured up to there:" << decoderSays();
    }
    return decoded;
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
    if (const char* format = otherFormat(bytes))
        fail(path, QStringLiteral("это запись %1, а не MP3").arg(QLatin1String(format)));
    const QByteArrayView audio = audioOf(bytes);
    if (audio.isEmpty())
        fail(path, QStringLiteral("это не запись MP3"));

    Decoded decoded = decode(path, audio, true);
    if (decoded.samples == 0) {
        // The encoder's note claims more delay and padding than the frames hold: a recording cut short
        // after it was encoded, or a note that lies. Not believed; the frames' own sound is the length.
        decoded = decode(path, audio, false);
    }
    if (decoded.samples <= 0)
        fail(path, QStringLiteral("в записи нет звука"), QStringLiteral("no samples decoded"));
    const qint64 lengthMs = decoded.samples * 1000 / decoded.rate;
    qCDebug(logging::greeting).noquote() << "recording" << path << "-" << lengthMs << "ms at" << decoded.rate
                                         << "Hz," << decoded.channels << "channels";
    return lengthMs;
}

} // namespace kvq::platform
