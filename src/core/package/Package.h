#pragma once

#include "core/package/ResourceType.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QFile;

namespace kvq {

struct PackageEntry {
    ResourceType type = ResourceType::number(0);
    QString name; // as stored, in capitals
    std::uint16_t language = LANG_NEUTRAL;
    std::uint64_t offset = 0; // from the first byte of the package
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

// The edition's resources, appended by the edition builder to a copy of the shell's executable.
// The book file is mapped read-only and entries are served in place. Opening checks the trailer and
// the directory (bounds and checksum), which costs the same however large the book is; an entry's own
// checksum is checked the first time its bytes are asked for.
class Package {
public:
    // Maps the book file. A file without a package, or with a damaged one, raises kvq::Error with a
    // message that names the file.
    static Package open(const QString& bookPath);
    // Reads a package from bytes held in memory (the tail of a book file, or a whole one).
    static Package fromBytes(QByteArray bytes, const QString& displayName);

    Package(Package&&) noexcept;
    Package& operator=(Package&&) noexcept;
    ~Package();

    const QString& bookPath() const { return m_bookPath; }
    const QString& editionId() const { return m_editionId; }
    const std::vector<PackageEntry>& entries() const { return m_entries; }
    // Bytes of the book that come before the package: the shell program itself.
    std::uint64_t shellSize() const { return m_shellSize; }

    // Names match without regard to letter case; the language-neutral entry wins over entries of
    // the same type and name in other languages. Null when there is none.
    const PackageEntry* find(const ResourceType& type, QStringView name) const;

    // The entry's bytes, in place. Raises kvq::Error when they fail their checksum. Safe to call from
    // several threads at once (the book's search reads pages in worker threads).
    QByteArrayView data(const PackageEntry& entry) const;
    // The entry's bytes in place, their checksum not checked: for a reader that checks what it
    // reads itself and cannot wait for a large entry to be summed whole (the book's word index).
    QByteArrayView unverifiedData(const PackageEntry& entry) const;
    // Where the entry starts in the book file; -1 for a package held in memory.
    qint64 fileOffset(const PackageEntry& entry) const;

private:
    Package() = default;
    void parse(const QByteArrayView file);
    // Raises the reader's message with `why`; `detail`, the technical reason, goes to the log.
    [[noreturn]] void damaged(const QString& why, const QString& detail) const;

    QString m_bookPath;
    QString m_editionId;
    std::unique_ptr<QFile> m_file;
    QByteArray m_ownedBytes;
    const uchar* m_package = nullptr; // first byte of the package
    std::uint64_t m_shellSize = 0;
    std::vector<PackageEntry> m_entries;
    std::unordered_map<std::u16string, std::vector<std::size_t>> m_index;
    // Entries whose checksum held; two threads may both check one entry, which does no harm.
    std::unique_ptr<std::atomic<bool>[]> m_verified;
};

} // namespace kvq
