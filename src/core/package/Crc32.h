#pragma once

#include <cstddef>
#include <cstdint>

namespace kvq {

// CRC-32 (IEEE 802.3, the zlib polynomial). Continue a running value by passing it back in.
std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t running = 0);

} // namespace kvq
