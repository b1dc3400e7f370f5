/*
 * Computes CRC-32 one byte at a time from a 256-entry table that is built at compile time from the
 * reflected IEEE 802.3 polynomial.
 */
#include "core/package/Crc32.h"

#include <array>

namespace kvq {
namespace {

// Each entry is its index shifted through the polynomial 0xEDB88320 eight times, once per bit.
constexpr std::array<std::uint32_t, 256> makeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr auto table = makeTable();

} // namespace

std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t running)
{
    auto* bytes = static_cast<const unsigned char*>(data);
    // Inverting on the way in and out lets a result be passed back as `running`, so crc32(b,
    // crc32(a)) equals the CRC of a followed by b.
    std::uint32_t c = running ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

} // namespace kvq
