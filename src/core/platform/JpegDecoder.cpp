#include "core/platform/JpegDecoder.h"

#include "core/platform/LogCategories.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace kvq::platform {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings about recoverable damage are not the reader's business; a diagnosis may want them.
void onMessage(j_common_ptr info)
{
    if (!logging::picture().isDebugEnabled())
        return;
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    qCDebug(logging::picture) << "recoverable damage:" << message;
}

// Print CMYK (and YCCK, which libjpeg turns into CMYK) becomes RGB through the ink amounts. Files
// written with an Adobe marker store the inks inverted, as Photoshop does; others store them as
// they are.
void cmykRowToRgbx(unsigned char* row, int width, bool inverted)
{
    for (int x = 0; x < width; ++x) {
        unsigned char* pixel = row + 4 * x;
        int c = pixel[0], m = pixel[1], y = pixel[2], k = pixel[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pixel[0] = static_cast<unsigned char>(c * k / 255);
        pixel[1] = static_cast<unsigned char>(m * k / 255);
        pixel[2] = static_cast<unsigned char>(y * k / 255);
        pixel[3] = 255;
    }
}

constexpr int MaxSide = 16384; // a picture larger than this is damage, not a photo

struct Decoded {
    unsigned char* pixels = nullptr; // malloc'ed RGBX rows, owned by the caller
    int width = 0;
    int height = 0;
};

// Everything between setjmp and a possible longjmp is plain C data: no destructor is skipped, and
// the pixel buffer is released on both paths.
bool decodePixels(const unsigned char* data, unsigned long size, Decoded& out, char* message)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    errors.message[0] = '\0';
    unsigned char* volatile pixels = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool invertedInks = cmyk && info.saw_Adobe_marker;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    jpeg_start_decompress(&info);
    const int width = int(info.output_width);
    const int height = int(info.output_height);
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "picture of %d x %d pixels", width, height);
        return false;
    }
    const std::size_t stride = std::size_t(width) * 4;
    pixels = static_cast<unsigned char*>(std::malloc(stride * std::size_t(height)));
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk)
            cmykRowToRgbx(row, width, invertedInks);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out = {pixels, width, height};
    return true;
}

QImage decode(QByteArrayView bytes, QString& reason)
{
    char message[JMSG_LENGTH_MAX] = "";
    Decoded decoded;
    if (bytes.isEmpty() || !decodePixels(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<unsigned long>(bytes.size()), decoded, message)) {
        reason = bytes.isEmpty() ? QStringLiteral("пустой файл") : QString::fromLocal8Bit(message);
        return {};
    }
    // The image takes the buffer over and frees it when its last copy goes.
    return QImage(
        decoded.pixels, decoded.width, decoded.height, decoded.width * 4, QImage::Format_RGBX8888,
        [](void* pixels) { std::free(pixels); }, decoded.pixels);
}

} // namespace

QImage decodeJpeg(QByteArrayView bytes, QString* error)
{
    QString reason;
    QImage image = decode(bytes, reason);
    if (image.isNull()) {
        qCWarning(logging::picture).noquote()
            << "picture of" << bytes.size() << "bytes not decoded:" << reason;
        if (error)
            *error = reason;
    }
    return image;
}

QImage loadJpegFile(const QString& path, QString* error)
{
    QFile file(path);
    QString reason;
    QImage image;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        qCWarning(logging::picture).noquote() << "picture" << path << "not read:" << reason;
    } else if (image = decode(file.readAll(), reason); image.isNull()) {
        qCWarning(logging::picture).noquote() << "picture" << path << "not decoded:" << reason;
    }
    if (image.isNull() && error)
        *error = reason;
    return image;
}

} // namespace kvq::platform
