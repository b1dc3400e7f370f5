#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

namespace kvq::cp1251 {

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF are the contiguous Russian letters U+0410..U+044F.
// What encoding writes back, and what the decoder is held to.
inline constexpr std::array<char16_t, 64> upperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// One byte as its Unicode code unit.
constexpr char16_t toUnicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return char16_t(0x0410 + (byte - 0xC0));
    return upperHalf[byte - 0x80];
}

// Pages, the settings file and the advert block travel as Windows-1251. They are decoded once,
// where they are read, by Qt's own decoder, which gives the table above for every byte (the
// undefined 0x98 as U+0098 too); everything after that works on Unicode.
QString decode(QByteArrayView bytes);

// Characters outside Windows-1251 become '?', as the system's conversion does.
QByteArray encode(const QString& text);

// The one byte Windows-1251 leaves undefined.
constexpr unsigned char undefinedByte = 0x98;

} // namespace kvq::cp1251
