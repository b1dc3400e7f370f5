#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace kvq::platform {

// Decodes the JPEG pictures the shell shows itself (the logo, the author's photo, the greeting's
// picture) with libjpeg. A damaged or truncated picture gives a null image and the reason in `error`.
QImage decodeJpeg(QByteArrayView bytes, QString* error = nullptr);
QImage loadJpegFile(const QString& path, QString* error = nullptr);

} // namespace kvq::platform
