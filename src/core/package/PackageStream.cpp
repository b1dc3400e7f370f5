/*
 * Writes a package in the layout that Package::parse() reads. add(), addFile() and addWritten()
 * each check the entry with entryKey(), write its bytes to m_out while summing their CRC, and then
 * have record() append its directory part to m_entries. finish() then writes the directory and the
 * trailer. Offsets come from m_written, the count of bytes written through this stream, so they
 * count from where the package begins. parse() looks for the trailer at the very end of the book,
 * so finish() must be the last thing written.
 */
#include "core/package/PackageStream.h"

#include "core/package/FastCrc32.h"
#include "core/package/PackageFormat.h"
#include "core/platform/Error.h"

#include <QFile>
#include <algorithm>

namespace kvq {

namespace fmt = package_format;

namespace {

// 1 MiB: the size of the reused m_piece buffer, which is allocated the first time a file or
// written entry is read.
constexpr qint64 ReadPiece = qint64(1) << 20;

// Little-endian, low byte first, matching readU16, readU32 and readU64 of the format.
void putU16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
void putU32(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
void putU64(QByteArray& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace

// Checks a new entry: returns its stored name, raises for what cannot be stored.
QByteArray PackageStream::entryKey(const ResourceType& type, const QString& name, std::uint16_t language)
{
    // Names are stored in capitals, which is what find() matches after folding the looked-up name.
    // Both the name and the type name are limited to 255 UTF-8 bytes, which fits the u16 length
    // fields. Duplicates are keyed on type, capitalised name and language, so "p1" and "P1" in one
    // language clash, while one name in two languages does not.
    const QString stored = name.toUpper();
    const QByteArray bytes = stored.toUtf8();
    const QByteArray typeName = type.isNumber() ? QByteArray() : type.name().toUtf8();
    if (bytes.isEmpty() || bytes.size() > qsizetype(fmt::maxNameBytes) ||
        typeName.size() > qsizetype(fmt::maxNameBytes))
        throw Error(QStringLiteral("resource name \"%1\" is empty or too long").arg(stored));
    const QString key = type.toText() + u'/' + stored + u'/' + QString::number(language);
    if (m_seen.contains(key))
        throw Error(QStringLiteral("resource %1 is added twice").arg(key));
    m_seen.insert(key);
    return bytes;
}

void PackageStream::write(QByteArrayView bytes)
{
    // A short write raises; otherwise m_written grows by the bytes written, so an offset taken
    // before a write is the entry's start.
    if (m_out.write(bytes.data(), bytes.size()) != bytes.size())
        throw Error(QStringLiteral("cannot write the book: %1").arg(m_out.errorString()));
    m_written += std::uint64_t(bytes.size());
}

void PackageStream::record(const ResourceType& type, const QByteArray& name, std::uint16_t language,
                           std::uint64_t offset, std::uint64_t size, std::uint32_t crc)
{
    // Appends the 32-byte fixed part (1+1+2+4+2+2+8+8+4 bytes), then the UTF-8 type name and name,
    // in the order parse() reads them; m_count becomes the trailer's entry count.
    const QByteArray typeName = type.isNumber() ? QByteArray() : type.name().toUtf8();
    m_entries.append(char(type.isNumber() ? fmt::TypeKind::Number : fmt::TypeKind::Name));
    m_entries.append('\0');
    putU16(m_entries, language);
    putU32(m_entries, type.isNumber() ? type.id() : 0);
    putU16(m_entries, std::uint16_t(typeName.size()));
    putU16(m_entries, std::uint16_t(name.size()));
    putU64(m_entries, offset);
    putU64(m_entries, size);
    putU32(m_entries, crc);
    m_entries.append(typeName);
    m_entries.append(name);
    ++m_count;
}

void PackageStream::add(const ResourceType& type, const QString& name, std::uint16_t language,
                        QByteArrayView bytes)
{
    const QByteArray stored = entryKey(type, name, language);
    // Taken before the write, so the offset is the entry's first byte.
    const std::uint64_t offset = m_written;
    write(bytes);
    record(type, stored, language, offset, std::uint64_t(bytes.size()), fastCrc32(bytes));
}

void PackageStream::addFile(const ResourceType& type, const QString& name, std::uint16_t language,
                            const QString& path, const std::function<void(qint64)>& progress)
{
    const QByteArray stored = entryKey(type, name, language);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const std::uint64_t offset = m_written;
    std::uint32_t crc = 0;
    // The buffer is allocated once and reused for every later file and written entry.
    if (m_piece.isEmpty())
        m_piece.resize(ReadPiece);
    for (;;) {
        // Reads until the end of the file, continuing the CRC piece by piece; progress gets each
        // piece's byte count.
        const qint64 n = file.read(m_piece.data(), m_piece.size());
        if (n < 0)
            throw Error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        if (n == 0)
            break;
        const QByteArrayView bytes(m_piece.constData(), n);
        crc = fastCrc32(bytes, crc);
        write(bytes);
        if (progress)
            progress(n);
    }
    // The size is the bytes actually copied, counted from m_written, not a size of the file
    // measured beforehand.
    record(type, stored, language, offset, m_written - offset, crc);
}

void PackageStream::addWritten(const ResourceType& type, const QString& name, std::uint16_t language,
                               const std::function<void(QIODevice&, qint64)>& writer,
                               const std::function<void(qint64)>& progress)
{
    const QByteArray stored = entryKey(type, name, language);
    const std::uint64_t offset = m_written;
    // The writer gets the device and the position the entry starts at, and must leave its bytes at
    // the end of m_out; the entry is taken to run from origin to the device's size afterwards.
    const qint64 origin = m_out.pos();
    writer(m_out, origin);
    const qint64 end = m_out.size();
    // The writer returns no checksum, so the stream seeks back and reads the bytes again to sum
    // them, then returns to the end. progress counts the bytes read back.
    if (end < origin || !m_out.seek(origin))
        throw Error(QStringLiteral("cannot write the book: %1").arg(m_out.errorString()));
    if (m_piece.isEmpty())
        m_piece.resize(ReadPiece);
    std::uint32_t crc = 0;
    for (qint64 left = end - origin; left > 0;) {
        const qint64 n = m_out.read(m_piece.data(), std::min<qint64>(left, m_piece.size()));
        if (n <= 0)
            throw Error(QStringLiteral("cannot read the book back: %1").arg(m_out.errorString()));
        crc = fastCrc32(QByteArrayView(m_piece.constData(), n), crc);
        left -= n;
        if (progress)
            progress(n);
    }
    if (!m_out.seek(end))
        throw Error(QStringLiteral("cannot write the book: %1").arg(m_out.errorString()));
    // The writer's bytes bypassed write(), so m_written is advanced here by hand.
    m_written += std::uint64_t(end - origin);
    record(type, stored, language, offset, std::uint64_t(end - origin), crc);
}

void PackageStream::finish(const QString& editionId)
{
    const QByteArray id = editionId.toLatin1();
    // The id must come back unchanged through Latin-1 and fit in 64 bytes, which matches how
    // parse() decodes it.
    if (id.size() > qsizetype(fmt::maxEditionIdBytes) || QString::fromLatin1(id) != editionId)
        throw Error(QStringLiteral("edition id \"%1\" is not plain ASCII of at most %2 characters")
                        .arg(editionId)
                        .arg(fmt::maxEditionIdBytes));
    QByteArray directory;
    putU16(directory, std::uint16_t(id.size()));
    directory.append(id);
    directory.append(m_entries);
    // Taken before writing the directory, so the offset counts from the package's first byte, as
    // parse() expects.
    const std::uint64_t directoryOffset = m_written;
    write(directory);

    QByteArray trailer;
    trailer.append(fmt::magic, sizeof fmt::magic);
    putU32(trailer, fmt::version);
    putU32(trailer, m_count);
    // After the directory, m_written counts every byte from the package's start up to the trailer,
    // which is the package size parse() subtracts from the room before the trailer to find the
    // shell.
    putU64(trailer, m_written);
    putU64(trailer, directoryOffset);
    putU64(trailer, std::uint64_t(directory.size()));
    putU32(trailer, fastCrc32(directory));
    // Summed over the 44 bytes appended so far, so the checksum covers everything in the trailer
    // before itself, and the trailer comes to 48 bytes.
    putU32(trailer, fastCrc32(trailer));
    write(trailer);
}

} // namespace kvq
