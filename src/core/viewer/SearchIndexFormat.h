#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>

// The book's word index, one package entry of its own (type "SEARCH", name "INDEX"):
//
//   [header, 64 bytes][a single-file word index database]
//
// Header (numbers little-endian):
//    0  magic "KVQWORDS"
//    8  u32 format version
//   12  u32 header size (the database starts there)
//   16  u64 database size
//   24  u32 CRC-32 of the database (the package's CRC)
//   28  reserved, zero
//
// The index library trusts the database it reads, and a damaged one can bring it down: the book
// checks the checksum before it hands the database over.
// Each page is one document, in the book's page order; its data is the page's name, a line end and
// its title (UTF-8). Its terms are the Russian stems of its folded words, with their places.
namespace kvq::search_index {

inline const QString EntryType = QStringLiteral("SEARCH");
inline const QString EntryName = QStringLiteral("INDEX");

inline constexpr char magic[8] = {'K', 'V', 'Q', 'W', 'O', 'R', 'D', 'S'};
inline constexpr std::uint32_t version = 1;
inline constexpr std::uint32_t headerSize = 64;

} // namespace kvq::search_index
