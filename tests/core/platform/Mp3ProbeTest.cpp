#include "core/platform/Mp3Probe.h"

#include "core/platform/Error.h"
#include "support/FileBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray sampleRecording()
{
    return kvq::test::readFile(QStringLiteral(KVQ_EDITIONS_DIR "/sample/Audiopr.mp3"));
}

QByteArray littleEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// An ID3v2 tag of `size` bytes after its header: a title frame, then padding.
QByteArray id3v2(int size)
{
    QByteArray tag("ID3\x03\x00\x00", 6);
    for (int shift : {21, 14, 7, 0})
        tag.append(char((size >> shift) & 0x7F));
    QByteArray body("TIT2\x00\x00\x00\x08\x00\x00\x00Greeting", 18);
    body.resize(size, '\0');
    return tag + body;
}

// An APEv2 block with its header and footer; its item holds bytes that look like an MPEG frame
// header, as pictures and binary items in real tags do.
QByteArray apeV2()
{
    QByteArray items = littleEndian32(12) + littleEndian32(0) + QByteArray("Cover\0", 6) +
                       QByteArray("\xFF\xF3\x60\xC4\x01\x02\x03\x04\x05\x06\x07\x08", 12);
    // a cover picture's worth of bytes in which sync patterns turn up as they do in compressed data
    QByteArray picture(70000, '\0');
    quint32 seed = 12345;
    for (char& c : picture) {
        seed = seed * 1103515245 + 12345;
        c = char(seed >> 23);
    }
    items += picture;
    const quint32 size = quint32(items.size() + 32);
    auto part = [&](quint32 flags) {
        return QByteArray("APETAGEX") + littleEndian32(2000) + littleEndian32(size) + littleEndian32(1) +
               littleEndian32(flags) + QByteArray(8, '\0');
    };
    return part(0xA0000000) + items + part(0x80000000);
}

QByteArray lyrics3v2()
{
    const QByteArray body = QByteArray("LYRICSBEGIN") + "IND00003110" + "LYR00019[00:00]Привет, читатель";
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

QByteArray id3v1()
{
    QByteArray tag("TAG");
    tag += QByteArray("Greeting").leftJustified(30, '\0');
    return tag.leftJustified(128, '\0');
}

struct TagCase {
    const char* label;
    std::function<QByteArray(const QByteArray&)> wrap; // the recording with tags around it
};

void PrintTo(const TagCase& c, std::ostream* os)
{
    *os << c.label;
}

// The bytes as the book unpacks a greeting: a file named Audiopr.mp3 in a folder of its own.
QString writtenAsGreeting(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("Audiopr.mp3"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QByteArray corpusFile(const char* file)
{
    return kvq::test::readFile(QStringLiteral(KVQ_TESTS_DIR "/data/mp3/") + QLatin1String(file));
}

class Mp3ProbeTags : public testing::TestWithParam<TagCase> {
protected:
    qint64 lengthOf(const QByteArray& bytes)
    {
        return kvq::platform::mp3LengthMs(writtenAsGreeting(m_dir, bytes));
    }
    QTemporaryDir m_dir;
};

// Tags before the first frame or after the last change nothing of the recording's length.
TEST_P(Mp3ProbeTags, MeasuresTheRecordingWhateverTagsSurroundIt)
{
    const QByteArray recording = sampleRecording();
    ASSERT_FALSE(recording.isEmpty());
    const qint64 plain = lengthOf(recording);
    ASSERT_GT(plain, 7500);
    const qint64 tagged = lengthOf(GetParam().wrap(recording));
    EXPECT_NEAR(double(tagged), double(plain), 30.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mp3ProbeTags,
    testing::Values(
        TagCase{"id3v2", [](const QByteArray& r) { return id3v2(2000) + r; }},
        TagCase{"id3v2_then_ape", [](const QByteArray& r) { return id3v2(500) + apeV2() + r; }},
        TagCase{"id3v2_then_lyrics3", [](const QByteArray& r) { return id3v2(500) + lyrics3v2() + r; }},
        TagCase{"ape_alone_before", [](const QByteArray& r) { return apeV2() + r; }},
        TagCase{"tags_at_the_end", [](const QByteArray& r) { return r + lyrics3v2() + apeV2() + id3v1(); }},
        TagCase{"both_ends",
                [](const QByteArray& r) { return id3v2(100) + apeV2() + r + apeV2() + id3v1(); }}),
    [](const auto& row) { return row.param.label; });

struct BadCase {
    const char* label;
    QByteArray bytes;
};

class Mp3ProbeBad : public testing::TestWithParam<BadCase> {};

TEST_P(Mp3ProbeBad, SaysItIsNoRecording)
{
    QTemporaryDir dir;
    const QString path = writtenAsGreeting(dir, GetParam().bytes);
    try {
        kvq::platform::mp3LengthMs(path);
        FAIL() << "measured a file without audio";
    } catch (const kvq::Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("аудио-приветствие"))) << e.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Mp3ProbeBad,
                         testing::Values(BadCase{"text", "This is a letter, not a recording.\n"},
                                         BadCase{"tags_only", id3v2(300) + apeV2() + id3v1()},
                                         BadCase{"one_stray_header_in_noise",
                                                 QByteArray(200, 'a') + QByteArray("\xFF\xFB\x90\x64", 4) +
                                                     QByteArray(900, 'b')}),
                         [](const auto& row) { return row.param.label; });

// Real recordings from other programs' test suites (tests/data/mp3/README.md), each under the name a
// book gives its greeting. The length is what decoding them gives: GStreamer's playbin elements
// (`gst-launch-1.0 filesrc ! decodebin ! audioconvert ! wavenc`), the greeting player's own
// framework, taking the encoder's delay and padding off as it does; ffmpeg agrees to a frame or
// better unless a comment says otherwise.
struct CorpusCase {
    const char* file;
    qint64 decodedMs;
};

void PrintTo(const CorpusCase& c, std::ostream* os)
{
    *os << c.file;
}

class Mp3ProbeCorpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(Mp3ProbeCorpus, MeasuresWhatDecodingGives)
{
    QTemporaryDir dir;
    const QString path = writtenAsGreeting(dir, corpusFile(GetParam().file));
    ASSERT_GT(QFileInfo(path).size(), 0);
    const double expected = double(GetParam().decodedMs);
    EXPECT_NEAR(double(kvq::platform::mp3LengthMs(path)), expected, expected * 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Mp3ProbeCorpus,
    testing::Values(
        // ID3v2.4 before; APEv2, Lyrics3v2 and ID3v1 after, in that order; a LAME Info frame; a stray
        // byte between two frames the decoder has to resync over
        CorpusCase{"apev2-lyricsv2.mp3", 1934},
        // MPEG-2 at 16 kHz, Xing; APEv2 and then an ID3v2 tag with its footer at the end (ffmpeg: 1010)
        CorpusCase{"audacious-trailing-id32-apev2.mp3", 1006},
        // MPEG-1 VBR with a Xing table and the encoder's delay and padding
        CorpusCase{"vbr44.mp3", 9040},
        // a VBRI table in the first frame, after ID3v2.3
        CorpusCase{"vbri.mp3", 444},
        // ID3v2.4 with an extended header, CBR with a LAME Info frame
        CorpusCase{"cbr.mp3", 444},
        // CBR with no header frame at all, ID3v1 at the end
        CorpusCase{"silence-44-s-v1.mp3", 3735},
        // ID3v2.2 (ffmpeg decodes one frame more: 156)
        CorpusCase{"id3v22-test.mp3", 130},
        // an ID3v2.3 tag whose size runs two bytes into the first frame
        CorpusCase{"empty_frame.mp3", 130},
        // MPEG-2 at 22 kHz, Xing frame count larger than the frames there are (ffmpeg: 132); a scan
        // by the table and the headers alone says 156
        CorpusCase{"vbr_xing_header_2channel.mp3", 106},
        // MPEG-2 at 24 kHz after ID3v2.3; MPEG-2.5 at 12 kHz before ID3v1 (ffmpeg: 147): the delay
        // and padding are more than half of each
        CorpusCase{"mpeg2_id3v2.mp3", 100}, CorpusCase{"mpeg25_id3v1.mp3", 100},
        // four frames, 62 ms once delay and padding are off
        CorpusCase{"lame.mp3", 61},
        // three frames whose LAME note claims more delay and padding than they hold: GStreamer plays
        // 2 ms of it, ffmpeg 9 ms; the note is not believed and the frames' 72 ms are the length
        // (`mpg123 --no-gapless`), so that the recording is not called silent
        CorpusCase{"lame397v9short.mp3", 72}),
    [](const auto& row) {
        std::string name = row.param.file;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(quint8(c)); }, '_');
        return name;
    });

// What is not MPEG audio is turned away by its content, whatever its name, in the reader's words.
struct RefusedCase {
    const char* label;
    QByteArray bytes;
    const char* reason;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.label;
}

class Mp3ProbeRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Mp3ProbeRefused, NamesWhatTheFileIs)
{
    QTemporaryDir dir;
    const QString path = writtenAsGreeting(dir, GetParam().bytes);
    try {
        const qint64 length = kvq::platform::mp3LengthMs(path);
        FAIL() << "measured " << length << " ms";
    } catch (const kvq::Error& e) {
        EXPECT_TRUE(e.text().endsWith(QString::fromUtf8(GetParam().reason) + u'.')) << e.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mp3ProbeRefused,
    testing::Values(
        // 16-bit PCM, in which libmpg123 finds frame headers of its own
        RefusedCase{"wav_pcm", corpusFile("16bit_pcm.wav"), "это запись WAV, а не MP3"},
        // MPEG audio inside a WAV container: a WAV all the same
        RefusedCase{"wav_with_mp3_inside", corpusFile("mp3_audio.wav"), "это запись WAV, а не MP3"},
        RefusedCase{"ogg_vorbis", corpusFile("classical.ogg"), "это запись Ogg, а не MP3"},
        RefusedCase{"text", "This is a letter, not a recording.\n", "это не запись MP3"},
        RefusedCase{"empty", QByteArray(), "файл пуст"}),
    [](const auto& row) { return row.param.label; });

} // namespace
