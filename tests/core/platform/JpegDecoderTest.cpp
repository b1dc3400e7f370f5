/*
 * Tests decodeJpeg and loadJpegFile on a sample photo from the editions folder, on bad input, on a
 * cut-off file, and on CMYK pictures that cmykJpeg makes in memory through libjpeg. Each failure
 * must give a null image and a non-empty reason, and that reason must also appear as a warning
 * under kvq.picture. CMYK pixels are compared with the expected screen colour within 8 per
 * channel, which allows for lossy compression.
 */
#include "core/platform/JpegDecoder.h"

#include "support/FileBytes.h"
#include "support/LogCapture.h"

#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jpeglib.h>

namespace {

QByteArray readEditionFile(const char* name)
{
    // KVQ_EDITIONS_DIR must be a string literal, since it is joined with "/sample/" at compile
    // time.
    return kvq::test::readFile(QStringLiteral(KVQ_EDITIONS_DIR "/sample/") + QString::fromLatin1(name));
}

TEST(JpegDecoder, DecodesARealPhotoAtItsSize)
{
    const QByteArray bytes = readEditionFile("author.jpg");
    // An empty result means the sample could not be read, and the test stops there.
    ASSERT_FALSE(bytes.isEmpty());
    QString error;
    const QImage image = kvq::platform::decodeJpeg(bytes, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    // The pixels compared below are near the corner (10, 10) and at the centre (120, 150) of the
    // 240x300 photo.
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
    // Every failure must also explain itself; the same text is then looked for in the log.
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
    // decodeJpeg is called here without an error pointer; half the file must still give the full
    // 240x300 size.
    const QImage image = kvq::platform::decodeJpeg(bytes.left(bytes.size() / 2));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(240, 300));
}

// A solid CMYK picture written by libjpeg, as print software writes it: with the Adobe marker the inks
// are stored inverted (255 = no ink), without it as they are.
QByteArray cmykJpeg(const unsigned char ink[4], J_COLOR_SPACE stored, bool adobe)
{
    // 16x16, so the probed pixel (8, 8) lies well inside one solid colour.
    constexpr int Side = 16;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer and fills in out and size; after compression the
    // bytes are copied into a QByteArray and the buffer is released with free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = Side;
    info.image_height = Side;
    info.input_components = 4;
    // in_color_space must be set before jpeg_set_defaults, which chooses its defaults from it;
    // jpeg_set_colorspace then picks the stored space, CMYK or YCCK.
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, stored);
    // jpeg_set_colorspace turns the Adobe marker on for CMYK and YCCK, so the row's choice must be
    // set after that call.
    info.write_Adobe_marker = adobe;
    // Quality 95 keeps the solid colour close to the ink values; TRUE forces baseline quantization
    // tables.
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    unsigned char row[Side * 4];
    for (int x = 0; x < Side; ++x) {
        for (int c = 0; c < 4; ++c)
            row[x * 4 + c] = static_cast<unsigned char>(adobe ? 255 - ink[c] : ink[c]);
    }
    // The same row is written for each of the 16 scanlines.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

struct CmykCase {
    const char* label;
    unsigned char ink[4]; // cyan, magenta, yellow, black, 0 to 255
    J_COLOR_SPACE stored;
    bool adobe;
    QRgb shown;
};

void PrintTo(const CmykCase& c, std::ostream* os)
{
    *os << c.label;
}

class JpegDecoderCmyk : public testing::TestWithParam<CmykCase> {};

TEST_P(JpegDecoderCmyk, ShowsThePrintColoursOnScreen)
{
    const CmykCase& c = GetParam();
    QString error;
    const QImage image = kvq::platform::decodeJpeg(cmykJpeg(c.ink, c.stored, c.adobe), &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    const QRgb pixel = image.pixel(8, 8);
    // Allows 8 per channel for compression loss and rounding in the colour conversion.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
    EXPECT_TRUE(near(qRed(pixel), qRed(c.shown)) && near(qGreen(pixel), qGreen(c.shown)) &&
                near(qBlue(pixel), qBlue(c.shown)))
        << std::hex << pixel << " instead of " << c.shown;
}

// Half black gives 255 * (255 - 128) / 255 = 127 grey; YCCK red is full magenta and yellow with no
// cyan or black.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpegDecoderCmyk,
    testing::Values(CmykCase{"no_ink_is_white", {0, 0, 0, 0}, JCS_CMYK, false, qRgb(255, 255, 255)},
                    CmykCase{"cyan", {255, 0, 0, 0}, JCS_CMYK, false, qRgb(0, 255, 255)},
                    CmykCase{"adobe_inverted_cyan", {255, 0, 0, 0}, JCS_CMYK, true, qRgb(0, 255, 255)},
                    CmykCase{
                        "adobe_inverted_half_black", {0, 0, 0, 128}, JCS_CMYK, true, qRgb(127, 127, 127)},
                    CmykCase{"adobe_ycck_red", {0, 255, 255, 0}, JCS_YCCK, true, qRgb(255, 0, 0)}),
    [](const auto& row) { return row.param.label; });

TEST(JpegDecoder, MissingFileIsReported)
{
    kvq::test::LogCapture log;
    QString error;
    // A path that does not exist gives a null image, and the logged warning must hold both the
    // path and the reason.
    EXPECT_TRUE(kvq::platform::loadJpegFile(QStringLiteral("/no/such/author.jpg"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(
        log.has(QtWarningMsg, QStringLiteral("kvq.picture"), {QStringLiteral("/no/such/author.jpg"), error}))
        << log.dump();
}

} // namespace
