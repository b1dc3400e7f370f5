#include "core/platform/Mp3Probe.h"

#include "core/platform/Error.h"
#include "support/FileBytes.h"

#include <QFile>
#include <QTemporaryDir>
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

class Mp3ProbeTags : public testing::TestWithParam<TagCase> {
protected:
    qint64 lengthOf(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("Audiopr.mp3"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        return kvq::platform::mp3LengthMs(path);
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
    const QString path = dir.filePath(QStringLiteral("Audiopr.mp3"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().bytes);
    f.close();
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

} // namespace
