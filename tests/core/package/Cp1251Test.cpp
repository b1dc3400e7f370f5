#include "core/package/Cp1251.h"

#include <array>
#include <gtest/gtest.h>
#include <iconv.h>

namespace {

// The system's own converter is the reference for every byte Windows-1251 defines.
QString viaIconv(unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1251");
    EXPECT_NE(cd, iconv_t(-1));
    char in[1] = {char(byte)};
    std::array<char, 8> out{};
    char* inPtr = in;
    char* outPtr = out.data();
    size_t inLeft = 1;
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(out.data()),
                              qsizetype((out.size() - outLeft) / 2));
}

TEST(Cp1251, EveryDefinedByteDecodesAsTheSystemConverterDoes)
{
    for (int b = 1; b < 256; ++b) {
        if (b == kvq::cp1251::undefinedByte)
            continue;
        const char byte = char(b);
        EXPECT_EQ(kvq::cp1251::decode(QByteArrayView(&byte, 1)), viaIconv(static_cast<unsigned char>(b)))
            << "byte " << b;
    }
}

// Texts are decoded by Qt's own decoder and encoded back through our table: the two must agree on
// every byte, the NUL and the undefined 0x98 included, one byte at a time and all in one text.
TEST(Cp1251, DecoderGivesTheTableForEveryByte)
{
    QByteArray all;
    QString expected;
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QChar unit(kvq::cp1251::toUnicode(static_cast<unsigned char>(b)));
        EXPECT_EQ(kvq::cp1251::decode(QByteArrayView(&byte, 1)), QString(unit)) << "byte " << b;
        all.append(byte);
        expected.append(unit);
    }
    EXPECT_EQ(kvq::cp1251::decode(all), expected);
}

TEST(Cp1251, EncodeReversesDecodeForEveryByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(kvq::cp1251::encode(kvq::cp1251::decode(all)), all);
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(kvq::cp1251::encode(QStringLiteral("Анна 李")), QByteArray("\xC0\xED\xED\xE0 ?"));
}

} // namespace
