#pragma once

#include "core/package/FastCrc32.h"

#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

// Layout of the package that the edition builder appends to a copy of the shell's executable.
// All numbers are little-endian.
//
//   [shell program][entry bytes ...][directory][trailer]
//
// Trailer (the last 48 bytes of the book):
//    0  magic "KVQBOOK1"
//    8  u32 format version
//   12  u32 entry count
//   16  u64 package size: bytes from the package's first byte up to the trailer
//   24  u64 directory offset, from the package's first byte
//   32  u64 directory size
//   40  u32 CRC-32 of the directory
//   44  u32 CRC-32 of trailer bytes 0..43
//
// Directory: u16 edition id length, the edition id (ASCII), then per entry a fixed part
//    0  u8  type kind (0 number, 1 name)
//    1  u8  reserved, 0
//    2  u16 language
//    4  u32 type number (0 for a named type)
//    8  u16 type name length (UTF-8 bytes), 10 u16 name length (UTF-8 bytes)
//   12  u64 offset of the bytes, from the package's first byte
//   20  u64 size
//   28  u32 CRC-32 of the bytes
// followed by the type name and the name.
namespace kvq::package_format {

inline constexpr char magic[8] = {'K', 'V', 'Q', 'B', 'O', 'O', 'K', '1'};
inline constexpr std::uint32_t version = 1;
inline constexpr std::size_t trailerSize = 48;
inline constexpr std::size_t entryFixedSize = 32;
inline constexpr std::size_t maxNameBytes = 255;
inline constexpr std::size_t maxEditionIdBytes = 64;

enum class TypeKind : std::uint8_t { Number = 0, Name = 1 };

inline std::uint16_t readU16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::uint32_t readU32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t readU64(const unsigned char* p)
{
    return std::uint64_t(readU32(p)) | (std::uint64_t(readU32(p + 4)) << 32);
}

// The CRC-32 every checksum of the package holds (zlib's, the IEEE 802.3 polynomial).
inline std::uint32_t checksum(const void* data, std::size_t size)
{
    return fastCrc32(QByteArrayView(static_cast<const char*>(data), qsizetype(size)));
}

} // namespace kvq::package_format
