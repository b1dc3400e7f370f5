#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kvq::cp1251 {

// Pages, the settings file and the advert block travel as Windows-1251. They are decoded once,
// where they are read; everything after that works on Unicode.
QString decode(QByteArrayView bytes);

// Characters outside Windows-1251 become '?', as the system's conversion does.
QByteArray encode(const QString& text);

// The one byte Windows-1251 leaves undefined.
constexpr unsigned char undefinedByte = 0x98;

} // namespace kvq::cp1251
