#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace kvq::platform {

// Decodes the JPEG pictures the shell shows itself (the logo, the author's photo, the greeting's
// picture) with libjpeg, RGB, greyscale and print CMYK alike. One rule for damage: a picture libjpeg
// cannot decode gives a null image and the reason in `error`; a picture it can patch up shows what
// the file holds (a picture cut short shows its upper part, the rest grey).
QImage decodeJpeg(QByteArrayView bytes, QString* error = nullptr);
QImage loadJpegFile(const QString& path, QString* error = nullptr);

} // namespace kvq::platform
