/*
 * Computes the package's CRC-32 in two ways. On x86-64 processors with PCLMUL and SSE4.1 it uses
 * carry-less multiplication folding, and otherwise zlib's crc32_z. fastCrc32() hands the largest
 * multiple of 16 bytes to fold() when there are at least 64, converting between the finished CRC
 * and the inner value fold() works on. zlib then continues over whatever bytes are left. The
 * processor's features are checked once and the answer is kept.
 */
#include "core/package/FastCrc32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
// Folding is compiled only for x86-64; on other targets fastCrc32 is zlib alone.
#define KVQ_CRC_FOLDING 1
#endif

namespace kvq {

namespace {

#ifdef KVQ_CRC_FOLDING

// Enables these instructions for the marked functions only, so the rest of the program does not
// need them; canFold() guards each use at run time.
#define KVQ_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

// An unaligned load, so the byte pointer need not be on a 16-byte boundary.
KVQ_FOLDING_TARGET inline __m128i load(const unsigned char* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// sum * x^(k's powers) + next: one step of folding.
KVQ_FOLDING_TARGET inline __m128i foldInto(__m128i sum, __m128i next, __m128i k)
{
    // Multiplies the high 64 bits of sum by the high half of k and the low 64 bits by the low
    // half, then XORs both products with next.
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(sum, k, 0x11), _mm_clmulepi64_si128(sum, k, 0x00)), next);
}

// Folds 64 bytes at a time into four 128-bit remainders, then those into one, then reduces it to
// 32 bits (Barrett); the constants are powers of x modulo the reflected polynomial 0x1DB710641.
// Takes the CRC's inner value (not inverted) and a length of at least 64, a multiple of 16.
KVQ_FOLDING_TARGET std::uint32_t fold(const unsigned char* bytes, std::size_t size, std::uint32_t crc)
{
    alignas(16) static const std::uint64_t k1k2[2] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const std::uint64_t k3k4[2] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const std::uint64_t k5[2] = {0x0163cd6124, 0};
    alignas(16) static const std::uint64_t polyMu[2] = {0x01db710641, 0x01f7011641};
    // The incoming CRC is XORed into the first four bytes, just as the byte-wise loop starts from
    // it.
    __m128i x1 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = load(bytes + 16);
    __m128i x3 = load(bytes + 32);
    __m128i x4 = load(bytes + 48);
    bytes += 64;
    size -= 64;
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    // Four independent 16-byte lanes, each folded forward 64 bytes at a time with k1k2.
    for (; size >= 64; bytes += 64, size -= 64) {
        x1 = foldInto(x1, load(bytes), k);
        x2 = foldInto(x2, load(bytes + 16), k);
        x3 = foldInto(x3, load(bytes + 32), k);
        x4 = foldInto(x4, load(bytes + 48), k);
    }
    // The four lanes are merged into one with k3k4, the 16-byte fold distance, which then also
    // folds each remaining whole block; size is a multiple of 16, so no bytes are left over.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = foldInto(x1, x2, k);
    x1 = foldInto(x1, x3, k);
    x1 = foldInto(x1, x4, k);
    for (; size >= 16; bytes += 16, size -= 16)
        x1 = foldInto(x1, load(bytes), k);

    // 128 bits to 64, to 32.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    // Folds the 128-bit remainder down to 64 bits, then to 32 bits with k5, before the Barrett
    // step with polyMu.
    x2 = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x2);
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(polyMu));
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, low32), k, 0x00);
    // The reduced value sits in the second 32-bit lane.
    return std::uint32_t(_mm_extract_epi32(_mm_xor_si128(x1, x2), 1));
}

bool canFold()
{
    // A function-local static, so the processor is asked only once.
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}

#endif

} // namespace

std::uint32_t fastCrc32(QByteArrayView bytes, std::uint32_t running)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = std::size_t(bytes.size());
#ifdef KVQ_CRC_FOLDING
    // For example, 100 bytes fold 96 and leave 4 for zlib, while 40 bytes go to zlib whole.
    if (size >= 64 && canFold()) {
        const std::size_t folded = size & ~std::size_t(15);
        // fold() works on the inner register, which is the finished CRC inverted, so the value is
        // inverted going in and again coming out; zlib takes the finished form.
        running = ~fold(data, folded, ~running);
        data += folded;
        size -= folded;
    }
#endif
    // zlib continues from `running`, which after folding already covers the folded bytes.
    return std::uint32_t(::crc32_z(running, data, z_size_t(size)));
}

} // namespace kvq
