#pragma once

#include <QByteArrayView>
#include <cstdint>

namespace kvq::builder {

// The package's CRC-32 (zlib's, as core/package/PackageFormat.h checks it), continued from a running value,
// at the speed a build of a large edition needs: folded with carry-less multiplication where the
// processor has it (some 5 GB/s), else zlib's.
std::uint32_t fastCrc32(QByteArrayView bytes, std::uint32_t running = 0);

} // namespace kvq::builder
