#include "PackageFuzzBody.h"

#include "core/package/PackageFormat.h"
#include "core/package/Package.h"
#include "core/package/PackageFormat.h"
#include "core/platform/Error.h"

#include <QByteArray>
#include <QString>
#include <cstring>

namespace kvq::fuzz {

namespace {

namespace fmt = package_format;

constexpr std::size_t MaxEntriesChecked = 256;

void putU32(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// The same bytes with the directory's and the trailer's checksums made right, where the trailer
// gives a directory inside the book.
QByteArray withRightChecksums(QByteArrayView data)
{
    QByteArray bytes = data.toByteArray();
    const auto size = std::uint64_t(bytes.size());
    if (size < fmt::trailerSize)
        return bytes;
    const qsizetype trailerAt = bytes.size() - qsizetype(fmt::trailerSize);
    const auto* trailer = reinterpret_cast<const unsigned char*>(bytes.constData()) + trailerAt;
    const std::uint64_t room = size - fmt::trailerSize;
    const std::uint64_t packageSize = fmt::readU64(trailer + 16);
    const std::uint64_t dirOffset = fmt::readU64(trailer + 24);
    const std::uint64_t dirSize = fmt::readU64(trailer + 32);
    if (packageSize <= room && dirOffset <= packageSize && dirSize <= packageSize - dirOffset) {
        const std::uint64_t dirAt = room - packageSize + dirOffset;
        putU32(bytes, trailerAt + 40, package_format::checksum(bytes.constData() + dirAt, std::size_t(dirSize)));
    }
    putU32(bytes, trailerAt + 44, package_format::checksum(bytes.constData() + trailerAt, 44));
    return bytes;
}

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Every entry lies inside the package, before its directory, and is found by its type and name;
// the entry found has that type and name and no higher language. Its bytes are the book's own
// bytes at its place, or an error when they fail their checksum.
bool entriesHold(const Package& package, QByteArrayView book)
{
    const auto* first = reinterpret_cast<const unsigned char*>(book.data());
    const auto bookSize = std::uint64_t(book.size());
    std::size_t checked = 0;
    for (const PackageEntry& entry : package.entries()) {
        if (++checked > MaxEntriesChecked)
            break;
        if (package.shellSize() > bookSize || entry.offset > bookSize - package.shellSize() ||
            entry.size > bookSize - package.shellSize() - entry.offset)
            return false;
        const PackageEntry* found = package.find(entry.type, entry.name);
        if (!found || !(found->type == entry.type) || found->name.toUpper() != entry.name.toUpper() ||
            found->language > entry.language)
            return false;
        if (isAscii(entry.name) && package.find(entry.type, entry.name.toLower()) != found)
            return false;
        QByteArrayView bytes;
        try {
            bytes = package.data(entry);
        } catch (const Error& error) {
            if (error.text().isEmpty())
                return false;
            continue;
        }
        const auto* expected = first + package.shellSize() + entry.offset;
        if (reinterpret_cast<const unsigned char*>(bytes.data()) != expected ||
            std::uint64_t(bytes.size()) != entry.size ||
            package_format::checksum(bytes.data(), std::size_t(bytes.size())) != entry.crc)
            return false;
        // Checked once; served again without another look.
        if (package.data(entry).data() != bytes.data())
            return false;
    }
    return true;
}

bool readBook(QByteArrayView data)
{
    const QString name = QStringLiteral("book");
    try {
        const QByteArray bytes = data.toByteArray();
        const Package package = Package::fromBytes(bytes, name);
        return entriesHold(package, bytes);
    } catch (const Error& error) {
        return error.text().contains(name);
    } catch (...) {
        return false;
    }
}

} // namespace

bool packageOneInput(QByteArrayView data)
{
    return readBook(data) && readBook(withRightChecksums(data));
}

} // namespace kvq::fuzz
