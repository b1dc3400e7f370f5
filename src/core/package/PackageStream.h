#pragma once

#include "core/package/ResourceType.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>

class QIODevice;

namespace kvq {

// Writes a package (core/package/PackageFormat.h) straight into a device, the book file as the
// builder writes it or a buffer: each entry's bytes as they are added, the directory and the trailer
// at the end. A large edition thus needs no more memory than one read buffer, and its bytes are
// copied once. Names and type names are stored in capitals. Raises kvq::Error for an entry that
// cannot be stored (an empty or over-long name, a second entry of the same type, name and language,
// an edition id that is not plain ASCII), and when the device cannot be written or a file read.
class PackageStream {
public:
    explicit PackageStream(QIODevice& out) : m_out(out) {}

    void add(const ResourceType& type, const QString& name, std::uint16_t language, QByteArrayView bytes);
    // The file's bytes, read in pieces; progress is told the bytes of each piece as it is written.
    void addFile(const ResourceType& type, const QString& name, std::uint16_t language, const QString& path,
                 const std::function<void(qint64)>& progress = {});

    // An entry whose bytes a writer puts into the device itself, from where the package has come to:
    // it is given the device and that place, may seek within what it writes (a container writes its
    // header last), and leaves the device's end as the entry's end. The device must be readable too:
    // the checksum is read back once the entry is whole. progress is told the bytes read back.
    void addWritten(const ResourceType& type, const QString& name, std::uint16_t language,
                    const std::function<void(QIODevice& device, qint64 origin)>& writer,
                    const std::function<void(qint64)>& progress = {});

    // The directory and the trailer.
    void finish(const QString& editionId);

private:
    QByteArray entryKey(const ResourceType& type, const QString& name, std::uint16_t language);
    void write(QByteArrayView bytes);
    void record(const ResourceType& type, const QByteArray& name, std::uint16_t language,
                std::uint64_t offset, std::uint64_t size, std::uint32_t crc);

    QIODevice& m_out;
    std::uint64_t m_written = 0;
    std::uint32_t m_count = 0;
    QByteArray m_entries; // the directory's entries so far
    QSet<QString> m_seen;
    QByteArray m_piece; // one read buffer for every file
};

} // namespace kvq
