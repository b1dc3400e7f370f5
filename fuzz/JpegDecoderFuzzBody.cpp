#include "JpegDecoderFuzzBody.h"

#include "core/platform/JpegDecoder.h"

#include <QImage>
#include <QString>

namespace kvq::fuzz {

namespace {

constexpr int MaxSide = 16384;

} // namespace

bool jpegDecoderOneInput(QByteArrayView data)
{
    QString error;
    const QImage image = platform::decodeJpeg(data, &error);
    if (image.isNull())
        return !error.isEmpty();
    if (image.width() < 1 || image.height() < 1 || image.width() > MaxSide || image.height() > MaxSide ||
        image.format() != QImage::Format_RGBX8888)
        return false;
    // The decoder writes every pixel, its fourth byte always 0xFF; a row it skipped would hold
    // whatever the allocator left there. Reading each row also shows a buffer too short for it.
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (row[4 * x + 3] != 0xFF)
                return false;
        }
    }
    return true;
}

} // namespace kvq::fuzz
