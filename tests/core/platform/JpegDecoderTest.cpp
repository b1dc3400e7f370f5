#include "core/platform/JpegDecoder.h"

#include "support/LogCapture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QByteArray readEditionFile(const char* name)
{
    QFile f(QStringLiteral(KVQ_EDITIONS_DIR "/sample/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(JpegDecoder, DecodesARealPhotoAtItsSize)
{
    const QByteArray bytes = readEditionFile("author.jpg");
    ASSERT_FALSE(bytes.isEmpty());
    QString error;
    const QImage image = kvq::platform::decodeJpeg(bytes, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.size(), QSize(240, 300));
    // Not a blank picture: the photo has more than one colour.
    EXPECT_NE(image.pixel(10, 10), image.pixel(120, 150));
}

struct BadCase {
    const char* label;
    QByteArray bytes;
};

class JpegDecoderBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(JpegDecoderBadInput, GivesANullImageAndAReason)
{
    kvq::test::LogCapture log;
    QString error;
    const QImage image = kvq::platform::decodeJpeg(GetParam().bytes, &error);
    EXPECT_TRUE(image.isNull());
    EXPECT_FALSE(error.isEmpty());
    // Callers that show no reason (the logo, the greeting's picture) still leave it in the log.
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("kvq.picture"), {error})) << log.dump();
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegDecoderBadInput,
                         testing::Values(BadCase{"empty", {}},
                                         BadCase{"not_a_jpeg", "GIF89a not a jpeg at all"},
                                         BadCase{"header_only", readEditionFile("author.jpg").left(20)},
                                         BadCase{"png", readEditionFile("author.jpg").isEmpty()
                                                            ? QByteArray()
                                                            : QByteArray("\x89PNG\r\n\x1a\n", 8)}),
                         [](const auto& row) { return row.param.label; });

TEST(JpegDecoder, TruncatedPictureStillDecodesWhatItHas)
{
    // A cut-off photo shows its upper part rather than nothing.
    const QByteArray bytes = readEditionFile("author.jpg");
    const QImage image = kvq::platform::decodeJpeg(bytes.left(bytes.size() / 2));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(240, 300));
}

TEST(JpegDecoder, MissingFileIsReported)
{
    kvq::test::LogCapture log;
    QString error;
    EXPECT_TRUE(kvq::platform::loadJpegFile(QStringLiteral("/no/such/author.jpg"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(
        log.has(QtWarningMsg, QStringLiteral("kvq.picture"), {QStringLiteral("/no/such/author.jpg"), error}))
        << log.dump();
}

} // namespace
