#include "core/viewer/PageScanner.h"

#include "core/package/Cp1251.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KVQ_PAGESCAN_X86 1
#define KVQ_AVX2 __attribute__((target("avx2")))
#define KVQ_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif

namespace kvq::pagescan {

namespace {

// The pairs are found with two nibble tables per side: a byte's class is table[low nibble] &
// table[high nibble]. "wants" says which second bytes a first byte pairs with, "is" what a second
// byte is; a pair is flagged when the two share a bit. Every set below is a low-nibble set times a
// high-nibble set, so the lookup is exact.
//   bit 0x01  '"' then i/I      bit 0x02  '<' then k/K      bit 0x08  p/P then f/F
//   bit 0x10  n/N then p/P      bit 0x20  v/V then p/P      (p/P is both 0x10 and 0x20)
using NibbleTable = std::array<std::uint8_t, 16>;
constexpr NibbleTable wantsLow = {0x08, 0, 0x01, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0x02, 0, 0x10, 0};
constexpr NibbleTable wantsHigh = {0, 0, 0x01, 0x02, 0x10, 0x28, 0x10, 0x28, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr NibbleTable isLow = {0x30, 0, 0, 0, 0, 0, 0x08, 0, 0, 0x01, 0, 0x02, 0, 0, 0, 0};
constexpr NibbleTable isHigh = {0, 0, 0, 0, 0x0B, 0x30, 0x0B, 0x30, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr std::uint8_t lookUp(const NibbleTable& low, const NibbleTable& high, unsigned char byte)
{
    return low[byte & 0x0F] & high[byte >> 4];
}

// The second byte of a pair is judged on its low seven bits, which saves the wide scan a step. The
// bytes 0x80..0xBF are flagged anyway; of 0xC0..0xFF, a few Russian letters after a Latin one are
// looked at for nothing.
bool flaggedAt(unsigned char previous, unsigned char current)
{
    return (lookUp(wantsLow, wantsHigh, previous) & lookUp(isLow, isHigh, current & 0x7F)) != 0 ||
           (current == '\n') != (previous == '\r') || (current & 0xC0) == 0x80 || current == 0;
}

// Decodes [at, end), handling flags as they come; returns where it got to, or -1 if stopped.
qsizetype decodeBytewise(const unsigned char* bytes, qsizetype at, qsizetype end, char16_t*& out,
                         FlagHandler& handler)
{
    while (at >= 0 && at < end) {
        if (flaggedAt(at > 0 ? bytes[at - 1] : 0, bytes[at]))
            at = handler.handle(at, out);
        else
            *out++ = cp1251::toUnicode(bytes[at++]);
    }
    return at;
}

// After a block is decoded whole: moves past its plain positions and hands its first flag, if it
// has one, to the handler, whose writing overwrites whatever was decoded past the flag.
qsizetype passBlock(std::uint64_t flags, int blockSize, qsizetype at, char16_t*& out, FlagHandler& handler)
{
    const int plain = flags ? std::countr_zero(flags) : blockSize;
    at += plain;
    out += plain;
    return flags ? handler.handle(at, out) : at;
}

#ifdef KVQ_PAGESCAN_X86

KVQ_AVX2 __m256i table(const NibbleTable& nibbles)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(nibbles.data())));
}

KVQ_AVX2 __m256i classify(__m256i bytes, __m256i low, __m256i high, char highMask)
{
    const __m256i lowNibbles = _mm256_and_si256(bytes, _mm256_set1_epi8(0x0F));
    const __m256i highNibbles = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(highMask));
    return _mm256_and_si256(_mm256_shuffle_epi8(low, lowNibbles), _mm256_shuffle_epi8(high, highNibbles));
}

// Sixteen bytes as sixteen code units: ASCII as it is, 0xC0..0xFF moved up to U+0410..U+044F. The
// table's bytes come out wrong here, but they are always flagged, so the caller never keeps them.
KVQ_AVX2 void storeDecoded(__m128i bytes, char16_t* out)
{
    const __m256i units = _mm256_cvtepu8_epi16(bytes);
    const __m256i russian = _mm256_cmpgt_epi16(units, _mm256_set1_epi16(0xBF));
    const __m256i shifted =
        _mm256_add_epi16(units, _mm256_and_si256(russian, _mm256_set1_epi16(0x0410 - 0xC0)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), shifted);
}

// Judges the thirty-two positions from `block` on (block[-1] must be readable) and decodes them
// whole into out. Bit k of the result flags position k.
KVQ_AVX2 inline __attribute__((always_inline)) std::uint64_t judgeBlock32(const unsigned char* block,
                                                                          char16_t* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i current = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i previous = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block - 1));
    const __m256i pair = _mm256_and_si256(classify(previous, table(wantsLow), table(wantsHigh), 0x0F),
                                          classify(current, table(isLow), table(isHigh), 0x07));
    const __m256i lineEnd = _mm256_xor_si256(_mm256_cmpeq_epi8(current, _mm256_set1_epi8('\n')),
                                             _mm256_cmpeq_epi8(previous, _mm256_set1_epi8('\r')));
    const __m256i viaTable = _mm256_cmpeq_epi8(_mm256_and_si256(current, _mm256_set1_epi8(char(0xC0))),
                                               _mm256_set1_epi8(char(0x80)));
    const __m256i nul = _mm256_cmpeq_epi8(current, zero);
    const auto quiet = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(pair, zero)));
    const auto other = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(lineEnd, viaTable), nul)));
    storeDecoded(_mm256_castsi256_si128(current), out);
    storeDecoded(_mm256_extracti128_si256(current, 1), out + 16);
    return ~quiet | other;
}

// For the 64-wide test the classes are looked up in 128-entry tables, which also carry the line
// ends and the NUL. CR in "wants" and LF in "is" share bit 0x80, and a NUL has bit 0x40 in "is",
// which "wants" never has; these two bits flag where "wants" and "is" differ, the others where
// both are set.
constexpr std::uint8_t lineBit = 0x80;
constexpr std::uint8_t nulBit = 0x40;
constexpr std::array<std::uint8_t, 128> asciiClasses(const NibbleTable& low, const NibbleTable& high)
{
    std::array<std::uint8_t, 128> classes{};
    for (unsigned byte = 0; byte < 128; ++byte)
        classes[byte] = lookUp(low, high, static_cast<unsigned char>(byte));
    return classes;
}
constexpr auto wantsAscii = [] {
    auto classes = asciiClasses(wantsLow, wantsHigh);
    classes['\r'] |= lineBit;
    return classes;
}();
constexpr auto isAscii = [] {
    auto classes = asciiClasses(isLow, isHigh);
    classes['\n'] |= lineBit;
    classes[0] |= nulBit;
    return classes;
}();

// Byte k of the low bytes, then byte k of the high bytes (index 64 + k), for k = 0..63.
constexpr std::array<std::uint8_t, 128> interleave = [] {
    std::array<std::uint8_t, 128> indices{};
    for (std::size_t k = 0; k < 64; ++k) {
        indices[2 * k] = std::uint8_t(k);
        indices[2 * k + 1] = std::uint8_t(64 + k);
    }
    return indices;
}();

KVQ_AVX512 inline __attribute__((always_inline)) std::uint64_t judgeBlock64(const unsigned char* block,
                                                                            char16_t* out)
{
    const __m512i russianFirst = _mm512_set1_epi8(char(0xC0));
    const __m512i current = _mm512_loadu_si512(block);
    const __m512i previous = _mm512_loadu_si512(block - 1);
    const __m512i is = _mm512_permutex2var_epi8(_mm512_loadu_si512(isAscii.data()), current,
                                                _mm512_loadu_si512(isAscii.data() + 64));
    const __m512i wants = _mm512_maskz_permutex2var_epi8(
        _mm512_testn_epi8_mask(previous, _mm512_set1_epi8(char(0x80))), _mm512_loadu_si512(wantsAscii.data()),
        previous, _mm512_loadu_si512(wantsAscii.data() + 64));
    // Per bit: c ? a ^ b : a & b.
    const __m512i judged =
        _mm512_ternarylogic_epi32(is, wants, _mm512_set1_epi8(char(lineBit | nulBit)), 0x68);
    // Signed, 0x80..0xBF are the only bytes below 0xC0.
    const __mmask64 viaTable = _mm512_cmplt_epi8_mask(current, russianFirst);

    // Russian letters are U+0410 + (byte - 0xC0): the low byte is the byte + 0x50, the high byte
    // 0x04. Low and high bytes are interleaved into sixty-four code units.
    const __mmask64 russian = ~_mm512_cmplt_epu8_mask(current, russianFirst);
    const __m512i lowBytes = _mm512_mask_add_epi8(current, russian, current, _mm512_set1_epi8(0x50));
    const __m512i highBytes = _mm512_maskz_mov_epi8(russian, _mm512_set1_epi8(0x04));
    _mm512_storeu_si512(out,
                        _mm512_permutex2var_epi8(lowBytes, _mm512_loadu_si512(interleave.data()), highBytes));
    _mm512_storeu_si512(
        out + 32, _mm512_permutex2var_epi8(lowBytes, _mm512_loadu_si512(interleave.data() + 64), highBytes));
    return _mm512_test_epi8_mask(judged, judged) | viaTable;
}

// Blocks while they fit; then the last bytes, fewer than a block, from a copy padded with spaces,
// which flag nothing themselves. Flags past the end are left out, and the characters decoded past
// it are never counted.
template <int BlockSize, typename Judge>
inline __attribute__((always_inline)) qsizetype decodeInBlocks(const unsigned char* bytes, qsizetype size,
                                                               qsizetype at, char16_t*& out,
                                                               FlagHandler& handler, Judge judge)
{
    while (at >= 0 && at + BlockSize <= size)
        at = passBlock(judge(bytes + at, out), BlockSize, at, out, handler);
    while (at > 0 && at < size) {
        const auto left = int(size - at);
        std::array<unsigned char, BlockSize + 1> padded;
        padded.fill(' ');
        padded[0] = bytes[at - 1];
        std::memcpy(padded.data() + 1, bytes + at, std::size_t(left));
        const std::uint64_t inPage = (std::uint64_t(1) << left) - 1;
        at = passBlock(judge(padded.data() + 1, out) & inPage, left, at, out, handler);
    }
    return at;
}

KVQ_AVX512 qsizetype decodeBlocks64(const unsigned char* bytes, qsizetype size, qsizetype at, char16_t*& out,
                                    FlagHandler& handler)
{
    return decodeInBlocks<64>(bytes, size, at, out, handler,
                              [](const unsigned char* block, char16_t* to)
                                  KVQ_AVX512 { return judgeBlock64(block, to); });
}

KVQ_AVX2 qsizetype decodeBlocks32(const unsigned char* bytes, qsizetype size, qsizetype at, char16_t*& out,
                                  FlagHandler& handler)
{
    return decodeInBlocks<32>(bytes, size, at, out, handler,
                              [](const unsigned char* block, char16_t* to)
                                  KVQ_AVX2 { return judgeBlock32(block, to); });
}

bool hasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

bool hasAvx512()
{
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                               __builtin_cpu_supports("avx512vbmi");
    return avx512;
}

#endif

} // namespace

bool flagged(unsigned char previous, unsigned char current)
{
    return flaggedAt(previous, current);
}

bool supported(Width width)
{
    switch (width) {
    case Width::Bytewise:
        return true;
#ifdef KVQ_PAGESCAN_X86
    case Width::Bytes32:
        return hasAvx2();
    case Width::Bytes64:
        return hasAvx512();
#else
    case Width::Bytes32:
    case Width::Bytes64:
        return false;
#endif
    }
    return false;
}

Width widest()
{
    static const Width width = supported(Width::Bytes64)   ? Width::Bytes64
                               : supported(Width::Bytes32) ? Width::Bytes32
                                                           : Width::Bytewise;
    return width;
}

bool decode(const char* text, qsizetype size, char16_t*& out, FlagHandler& handler, Width width)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // The first position has no byte before it to load with a block.
    qsizetype at = decodeBytewise(bytes, 0, std::min<qsizetype>(size, 1), out, handler);
#ifdef KVQ_PAGESCAN_X86
    if (at > 0 && width == Width::Bytes64)
        at = decodeBlocks64(bytes, size, at, out, handler);
    else if (at > 0 && width == Width::Bytes32)
        at = decodeBlocks32(bytes, size, at, out, handler);
#else
    (void)width;
#endif
    return decodeBytewise(bytes, at, size, out, handler) >= 0;
}

} // namespace kvq::pagescan
