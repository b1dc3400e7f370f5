/*
 * Reads the package laid out by PackageStream. open() maps the book file read-only, or fromBytes()
 * keeps the bytes in memory, and both hand one view of the whole file to parse(). parse() checks
 * the trailer, then the directory's bounds and checksum. It fills m_entries together with m_index,
 * which maps a key built from the type and the capitalised name to the positions of the entries
 * with that key. find() looks entries up through the index, while data() sums an entry's bytes the
 * first time they are asked for and remembers the result in m_verified.
 */
#include "core/package/Package.h"

#include "core/package/PackageFormat.h"
#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstring>

namespace kvq {

namespace fmt = package_format;

namespace {

// The type, then the name in capitals. Short enough for a page ("P12") to need no allocation:
// every page view looks its page up by it.
std::u16string indexKey(const ResourceType& type, QStringView name)
{
    // A number type takes one code unit after '#', enough for any id up to 0xFFFF; a named type
    // follows '$' as spelled, so only the resource name is folded to capitals. The 0x1F separator
    // keeps the type from running into the name. For example, type number 10 with name "p12" gives
    // '#', unit 10, 0x1F, "P12".
    std::u16string key;
    if (type.isNumber()) {
        key.push_back(u'#');
        key.push_back(char16_t(type.id()));
    } else {
        key.push_back(u'$');
        for (const QChar c : type.name())
            key.push_back(c.unicode());
    }
    key.push_back(u'\x1F');
    for (const QChar c : name)
        key.push_back(c.toUpper().unicode());
    return key;
}

// Eight hex digits padded with zeros, so 0x1F gives "0000001f".
QString hex32(std::uint32_t value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

} // namespace

ResourceType ResourceType::fromText(const QString& text)
{
    // "#12" gives type number 12. Text after '#' that is not a number, or is above 0xFFFF such as
    // "#70000", falls through to a named type spelled as given, with the '#' kept.
    if (text.startsWith(u'#')) {
        bool ok = false;
        const uint id = text.mid(1).toUInt(&ok);
        if (ok && id <= 0xFFFF)
            return number(std::uint16_t(id));
    }
    return named(text);
}

// Moving carries the unique_ptr to the QFile along, so the mapping that m_package points into is
// not touched by a move.
Package::Package(Package&&) noexcept = default;
Package& Package::operator=(Package&&) noexcept = default;
Package::~Package() = default;

Package Package::open(const QString& bookPath)
{
    Package package;
    package.m_bookPath = bookPath;
    package.m_file = std::make_unique<QFile>(bookPath);
    // Logs the technical reason, then raises the reader's message with the file's error.
    if (!package.m_file->open(QIODevice::ReadOnly)) {
        qCWarning(logging::package).noquote()
            << "cannot open book" << bookPath << "-" << package.m_file->errorString();
        throw Error(QCoreApplication::translate("Package", "Не удалось открыть файл книги %1: %2")
                        .arg(bookPath, package.m_file->errorString()));
    }
    const qint64 size = package.m_file->size();
    // An empty file is not mapped; parse() then gets an empty view and refuses it as too short for
    // a trailer.
    const uchar* map = size > 0 ? package.m_file->map(0, size) : nullptr;
    if (size > 0 && !map) {
        qCWarning(logging::package).noquote()
            << "cannot map book" << bookPath << "of" << size << "bytes -" << package.m_file->errorString();
        throw Error(QCoreApplication::translate("Package", "Не удалось прочитать файл книги %1: %2")
                        .arg(bookPath, package.m_file->errorString()));
    }
    package.parse(QByteArrayView(map, size));
    qCDebug(logging::package).noquote()
        << "book" << bookPath << "- edition" << package.m_editionId << "-" << package.m_entries.size()
        << "entries after" << package.m_shellSize << "bytes of shell";
    return package;
}

// m_file stays null here, so fileOffset() gives -1 for every entry, and the bytes live in
// m_ownedBytes.
Package Package::fromBytes(QByteArray bytes, const QString& displayName)
{
    Package package;
    package.m_bookPath = displayName;
    package.m_ownedBytes = std::move(bytes);
    package.parse(QByteArrayView(package.m_ownedBytes));
    return package;
}

void Package::damaged(const QString& why, const QString& detail) const
{
    // The log line gets the technical detail and the reader only gets `why`; since the function
    // never returns, callers need no code after it.
    qCWarning(logging::package).noquote() << "book" << m_bookPath << "refused:" << detail;
    throw Error(
        QCoreApplication::translate("Package", "Файл книги %1 повреждён: %2. Скопируйте книгу заново.")
            .arg(m_bookPath, why));
}

void Package::parse(const QByteArrayView file)
{
    const auto* bytes = reinterpret_cast<const uchar*>(file.data());
    const std::uint64_t fileSize = std::uint64_t(file.size());
    // A file shorter than the trailer is refused before the memcmp, so the comparison never
    // reaches before the first byte.
    if (fileSize < fmt::trailerSize ||
        std::memcmp(bytes + fileSize - fmt::trailerSize, fmt::magic, sizeof fmt::magic) != 0) {
        // No package at all: the reader's message says all there is to say (the builder also asks this
        // of every bare shell it packs), so this is information rather than a warning.
        qCInfo(logging::package).noquote()
            << "book" << m_bookPath << "refused:"
            << (fileSize < fmt::trailerSize
                    ? QStringLiteral("%1 bytes, too short for a package trailer").arg(fileSize)
                    : QStringLiteral("no package trailer at the end of its %1 bytes").arg(fileSize));
        throw Error(QCoreApplication::translate(
                        "Package", "В файле %1 нет книги: это программа чтения без издания, или книга "
                                   "обрезана при копировании.")
                        .arg(m_bookPath));
    }
    const uchar* trailer = bytes + fileSize - fmt::trailerSize;
    const QString badDirectory = QCoreApplication::translate("Package", "испорчено оглавление книги");
    // The trailer's checksum covers its first 44 bytes and is stored in its last four; it is
    // checked before any other trailer field is used.
    if (const std::uint32_t computed = fmt::checksum(trailer, 44); fmt::readU32(trailer + 44) != computed) {
        damaged(badDirectory, QStringLiteral("trailer checksum %1, computed %2")
                                  .arg(hex32(fmt::readU32(trailer + 44)), hex32(computed)));
    }
    // Only the one format version this shell knows is read; any other is refused as damaged.
    if (fmt::readU32(trailer + 8) != fmt::version) {
        damaged(QCoreApplication::translate("Package", "книга собрана другой версией программы"),
                QStringLiteral("package format version %1, this shell reads %2")
                    .arg(fmt::readU32(trailer + 8))
                    .arg(fmt::version));
    }

    const std::uint32_t count = fmt::readU32(trailer + 12);
    const std::uint64_t packageSize = fmt::readU64(trailer + 16);
    const std::uint64_t dirOffset = fmt::readU64(trailer + 24);
    const std::uint64_t dirSize = fmt::readU64(trailer + 32);
    const std::uint64_t room = fileSize - fmt::trailerSize;
    // The three tests run in this order so that no subtraction can wrap: packageSize must fit in
    // room before dirOffset is compared with it, and dirSize is compared with what remains after
    // dirOffset. For example, room 1000, packageSize 800 and dirOffset 700 leave 100 bytes, so a
    // dirSize of 150 is refused.
    if (packageSize > room || dirOffset > packageSize || dirSize > packageSize - dirOffset) {
        damaged(QCoreApplication::translate("Package", "книга короче, чем записано в её оглавлении"),
                QStringLiteral("a package of %1 bytes with its directory at %2 (%3 bytes) does not fit "
                               "the %4 bytes before the trailer")
                    .arg(packageSize)
                    .arg(dirOffset)
                    .arg(dirSize)
                    .arg(room));
    }

    // With those numbers the shell is the first 200 bytes and the package starts right after them;
    // every entry offset counts from m_package.
    m_shellSize = room - packageSize;
    m_package = bytes + m_shellSize;
    const uchar* dir = m_package + dirOffset;
    // The directory's checksum is checked before any of its fields is read.
    if (const std::uint32_t computed = fmt::checksum(dir, dirSize); computed != fmt::readU32(trailer + 40)) {
        damaged(badDirectory, QStringLiteral("directory checksum %1, computed %2")
                                  .arg(hex32(fmt::readU32(trailer + 40)), hex32(computed)));
    }

    // From here the directory is the one the builder wrote; the checks below still keep every read
    // inside it, so a builder fault cannot make the shell read out of bounds either.
    std::uint64_t pos = 0;
    // need() keeps pos at most dirSize, so dirSize - pos cannot wrap; each read below asks it
    // first for the bytes it is about to take.
    auto need = [&](std::uint64_t n, const char* what) {
        if (n > dirSize - pos) {
            damaged(badDirectory, QStringLiteral("%1 of %2 bytes at %3 runs past the directory of %4 bytes")
                                      .arg(QLatin1StringView(what))
                                      .arg(n)
                                      .arg(pos)
                                      .arg(dirSize));
        }
    };
    need(2, "the edition id's length");
    const std::uint16_t idLength = fmt::readU16(dir);
    pos = 2;
    need(idLength, "the edition id");
    // The id is refused above maxEditionIdBytes and decoded as Latin-1.
    if (idLength > fmt::maxEditionIdBytes)
        damaged(badDirectory, QStringLiteral("an edition id of %1 bytes").arg(idLength));
    m_editionId = QString::fromLatin1(reinterpret_cast<const char*>(dir + pos), idLength);
    pos += idLength;

    // The count is only a claim until the entries are read: no more than the directory has room for.
    m_entries.reserve(std::size_t(std::min<std::uint64_t>(count, (dirSize - pos) / fmt::entryFixedSize)));
    // Each pass reads the 32-byte fixed part, then the type name and the name stored after it, and
    // moves pos past all three.
    for (std::uint32_t i = 0; i < count; ++i) {
        need(fmt::entryFixedSize, "an entry");
        const uchar* e = dir + pos;
        const auto kind = e[0];
        const std::uint16_t typeNameLength = fmt::readU16(e + 8);
        const std::uint16_t nameLength = fmt::readU16(e + 10);
        PackageEntry entry;
        entry.language = fmt::readU16(e + 2);
        entry.offset = fmt::readU64(e + 12);
        entry.size = fmt::readU64(e + 20);
        entry.crc = fmt::readU32(e + 28);
        pos += fmt::entryFixedSize;
        need(std::uint64_t(typeNameLength) + nameLength, "an entry's names");
        const auto* text = reinterpret_cast<const char*>(dir + pos);
        // A number type must come with no type name and a named type with a non-empty one; any
        // other pairing, an unknown kind byte included, is refused. The type number is stored in
        // 32 bits but must fit in 16.
        if (kind == std::uint8_t(fmt::TypeKind::Number) && typeNameLength == 0) {
            const std::uint32_t id = fmt::readU32(e + 4);
            if (id > 0xFFFF)
                damaged(badDirectory, QStringLiteral("entry %1: type number %2").arg(i).arg(id));
            entry.type = ResourceType::number(std::uint16_t(id));
        } else if (kind == std::uint8_t(fmt::TypeKind::Name) && typeNameLength > 0) {
            entry.type = ResourceType::named(QString::fromUtf8(text, typeNameLength));
        } else {
            damaged(badDirectory, QStringLiteral("entry %1: type kind %2 with a type name of %3 bytes")
                                      .arg(i)
                                      .arg(int(kind))
                                      .arg(typeNameLength));
        }
        // The name follows the type name and is decoded as UTF-8; an empty name is refused below.
        entry.name = QString::fromUtf8(text + typeNameLength, nameLength);
        pos += std::uint64_t(typeNameLength) + nameLength;
        if (entry.name.isEmpty())
            damaged(badDirectory, QStringLiteral("entry %1 has no name").arg(i));
        // Entry bytes lie between the package's start and its directory.
        if (entry.offset > dirOffset || entry.size > dirOffset - entry.offset) {
            damaged(QCoreApplication::translate("Package", "запись «%1» выходит за пределы книги")
                        .arg(entry.name),
                    QStringLiteral("entry %1 of %2 bytes at %3 runs past the entries' end at %4")
                        .arg(entry.name)
                        .arg(entry.size)
                        .arg(entry.offset)
                        .arg(dirOffset));
        }
        // Entries sharing a key, that is the same type and name in other languages, gather under
        // one index slot in directory order; m_entries.size() before the push is the new entry's
        // position.
        m_index[indexKey(entry.type, entry.name)].push_back(m_entries.size());
        m_entries.push_back(std::move(entry));
    }
    // Bytes left after the claimed number of entries mean the count and the directory disagree,
    // and the book is refused.
    if (pos != dirSize) {
        damaged(badDirectory, QStringLiteral("%1 entries end at %2 of a directory of %3 bytes")
                                  .arg(count)
                                  .arg(pos)
                                  .arg(dirSize));
    }
    // One flag per entry, value-initialised to false; data() finds an entry's flag by its position
    // in m_entries.
    m_verified = std::make_unique<std::atomic<bool>[]>(m_entries.size());
}

const PackageEntry* Package::find(const ResourceType& type, QStringView name) const
{
    const auto it = m_index.find(indexKey(type, name));
    if (it == m_index.end())
        return nullptr;
    // A neutral-language entry is returned at once. Otherwise the lowest language number wins, and
    // on a tie the first one in directory order.
    const PackageEntry* chosen = nullptr;
    for (const std::size_t i : it->second) {
        const PackageEntry& entry = m_entries[i];
        if (entry.language == LANG_NEUTRAL)
            return &entry;
        if (!chosen || entry.language < chosen->language)
            chosen = &entry;
    }
    return chosen;
}

QByteArrayView Package::unverifiedData(const PackageEntry& entry) const
{
    // Does not read or set the entry's flag in m_verified.
    return QByteArrayView(m_package + entry.offset, qsizetype(entry.size));
}

qint64 Package::fileOffset(const PackageEntry& entry) const
{
    // For example, a shell of 200 bytes and an entry offset of 16 give file offset 216.
    return m_file ? qint64(m_shellSize + entry.offset) : -1;
}

QByteArrayView Package::data(const PackageEntry& entry) const
{
    // The entry must be an element of this package's m_entries, as entries() and find() give,
    // because its flag is found by pointer difference.
    const auto index = std::size_t(&entry - m_entries.data());
    const QByteArrayView bytes(m_package + entry.offset, qsizetype(entry.size));
    // The acquire load pairs with the release store below, so a thread that sees true also sees
    // the completed check.
    if (!m_verified[index].load(std::memory_order_acquire)) {
        if (const std::uint32_t computed = fmt::checksum(bytes.data(), std::size_t(bytes.size()));
            computed != entry.crc) {
            // On a mismatch the flag stays false, so each later call sums the bytes again and
            // raises again.
            damaged(QCoreApplication::translate("Package", "испорчена запись «%1»").arg(entry.name),
                    QStringLiteral("entry %1 of %2 bytes at %3: checksum %4, computed %5")
                        .arg(entry.name)
                        .arg(entry.size)
                        .arg(entry.offset)
                        .arg(hex32(entry.crc), hex32(computed)));
        }
        m_verified[index].store(true, std::memory_order_release);
    }
    return bytes;
}

} // namespace kvq
