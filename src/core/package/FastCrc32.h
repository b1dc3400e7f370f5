#pragma once

#include <QByteArrayView>
#include <cstdint>

namespace kvq {

// The package's CRC-32 (zlib's, the IEEE 802.3 polynomial), continued from a running value, at the
// speed of the disk a large book is written to and read from: folded with carry-less multiplication where the
// processor has it (some 5 GB/s), else zlib's.
std::uint32_t fastCrc32(QByteArrayView bytes, std::uint32_t running = 0);

} // namespace kvq
