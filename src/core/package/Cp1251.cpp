/*
 * Converts between Windows-1251 bytes and Unicode text. Decoding goes through Qt's decoder, and
 * encoding is done by hand from the upperHalf table of the header, one byte per UTF-16 code unit.
 */
#include "core/package/Cp1251.h"

#include <QStringDecoder>

namespace kvq::cp1251 {
namespace {

// ASCII passes through unchanged. The Russian letters are found by offset, so U+0416 gives 0xC0 +
// 6 = 0xC6. Everything else is sought in upperHalf, where index i gives byte 0x80 + i, and
// anything not found becomes '?'.
char fromUnicode(char16_t unit)
{
    if (unit < 0x80)
        return char(unit);
    if (unit >= 0x0410 && unit <= 0x044F)
        return char(0xC0 + (unit - 0x0410));
    for (std::size_t i = 0; i < upperHalf.size(); ++i) {
        if (upperHalf[i] == unit)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QString decode(QByteArrayView bytes)
{
    // A stateless decoder keeps nothing between calls, so each call decodes its bytes on their
    // own.
    QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray encode(const QString& text)
{
    // One output byte per UTF-16 unit, so a surrogate pair comes out as two '?' bytes.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = fromUnicode(text[i].unicode());
    return bytes;
}

} // namespace kvq::cp1251
