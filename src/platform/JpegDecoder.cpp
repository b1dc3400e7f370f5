/*
 * Decodes JPEG bytes into a QImage with libjpeg in two passes over the same memory: readSize
 * parses only the header to learn the output size, decodeJpeg refuses empty input and any side
 * outside 1 to 16384, makes an RGBX image of that size, and decodeInto decodes the rows straight
 * into it. Both passes send libjpeg's fatal errors to onError, which formats the library's message
 * and jumps back to the pass's setjmp, where the decompressor is destroyed and the message copied
 * out for the caller. loadJpegFile reads a whole file and hands its bytes to decodeJpeg.
 */
#include "platform/JpegDecoder.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace kvq::platform {

namespace {

// base is the first member, so the jpeg_error_mgr pointer that libjpeg passes back in info->err
// can be cast to the whole struct to reach jump and message.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's error_exit must not return: the message is formatted into the manager's buffer, and
// control goes back to the setjmp of whichever pass is running.
void onError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr) {} // warnings about recoverable damage are not the reader's business

// Everything between setjmp and a possible longjmp is plain C data: no destructor is skipped.
bool decodeInto(const unsigned char* data, unsigned long size, QImage& image, char* message)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    errors.message[0] = '\0';
    // setjmp returns zero when first called; a nonzero return means onError jumped here, so the
    // decompressor is destroyed and the library's message is copied out.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Four bytes per pixel, the same layout as QImage::Format_RGBX8888, so each decoded row can be
    // written directly into image.scanLine.
    info.out_color_space = JCS_EXT_RGBX;
    jpeg_start_decompress(&info);
    if (image.width() != int(info.output_width) || image.height() != int(info.output_height)) {
        // Asked once for the size, then decoded into the image the caller made for it.
        jpeg_destroy_decompress(&info);
        return true;
    }
    // jpeg_read_scanlines advances output_scanline by the rows it read; one row is asked for per
    // call.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool readSize(const unsigned char* data, unsigned long size, int& width, int& height, char* message)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Fills output_width and output_height for the default scaling without starting decompression.
    jpeg_calc_output_dimensions(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage decodeJpeg(QByteArrayView bytes, QString* error)
{
    char message[JMSG_LENGTH_MAX] = "";
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0;
    int height = 0;
    constexpr int MaxSide = 16384; // a picture larger than this is damage, not a photo
    // For example, a header of 20000 by 100 is refused here before any image is allocated; empty
    // bytes get a fixed empty-file message instead of a libjpeg one.
    if (bytes.isEmpty() || !readSize(data, size, width, height, message) || width <= 0 || height <= 0 ||
        width > MaxSide || height > MaxSide) {
        if (error)
            *error = bytes.isEmpty() ? QStringLiteral("пустой файл") : QString::fromLocal8Bit(message);
        return {};
    }
    // isNull catches an image that could not be allocated.
    QImage image(width, height, QImage::Format_RGBX8888);
    if (image.isNull() || !decodeInto(data, size, image, message)) {
        if (error)
            *error = QString::fromLocal8Bit(message);
        return {};
    }
    return image;
}

QImage loadJpegFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return decodeJpeg(file.readAll(), error);
}

} // namespace kvq::platform
