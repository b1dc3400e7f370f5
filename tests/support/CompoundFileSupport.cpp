/*
 * Builds compound files for the storage tests and reads them back so that tests can damage them.
 * writeCompoundFile drives the gsf writer, making each folder once by its backslash path and
 * closing streams, then folders children-first, then the root. flatDirectoryFile lays out the
 * bytes by hand: a header slot, the FAT sectors, then one directory chain of 128-byte entries.
 * CompoundLayout parses a file's header, FAT, mini FAT and directory into tables, and its offset
 * methods give the byte positions that tests overwrite with putU32.
 */
#include "support/CompoundFileSupport.h"

#include <QFile>
#include <QStringList>
#include <QtEndian>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>
#include <map>

namespace kvq::test {

void writeCompoundFile(const QString& path, const std::vector<CompoundElement>& elements)
{
    gsf_init();
    // The ASSERT macros return from this void function, so the first failure ends the write there.
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    ASSERT_NE(sink, nullptr) << (error ? error->message : "");
    GsfOutfile* root = gsf_outfile_msole_new(sink);
    ASSERT_NE(root, nullptr);
    // Keys carry a trailing backslash, such as "a\b\", so two streams under "a\b" share one
    // folder.
    std::map<QString, GsfOutfile*> folders; // by the path that leads to them
    // Folders in the order they were made, which is always parent before child.
    std::vector<GsfOutfile*> made;
    auto folderFor = [&](const QStringList& components, qsizetype count) {
        GsfOutfile* parent = root;
        QString prefix;
        for (qsizetype i = 0; i < count; ++i) {
            prefix += components[i] + u'\\';
            auto it = folders.find(prefix);
            if (it == folders.end()) {
                auto* folder =
                    GSF_OUTFILE(gsf_outfile_new_child(parent, components[i].toUtf8().constData(), TRUE));
                it = folders.emplace(prefix, folder).first;
                made.push_back(folder);
            }
            parent = it->second;
        }
        return parent;
    };
    for (const CompoundElement& element : elements) {
        // SkipEmptyParts makes "\a\\b" and "a\b" name the same element.
        const QStringList components = element.path.split(u'\\', Qt::SkipEmptyParts);
        if (element.folder) {
            folderFor(components, components.size());
            continue;
        }
        // A stream's own name is the last component; only the components before it become folders.
        GsfOutfile* parent = folderFor(components, components.size() - 1);
        GsfOutput* stream = gsf_outfile_new_child(parent, components.last().toUtf8().constData(), FALSE);
        ASSERT_NE(stream, nullptr);
        // An empty stream is still created and closed, so it exists with size 0.
        if (!element.data.isEmpty()) {
            ASSERT_TRUE(gsf_output_write(stream, gsize(element.data.size()),
                                         reinterpret_cast<const guint8*>(element.data.constData())));
        }
        ASSERT_TRUE(gsf_output_close(stream));
        g_object_unref(stream);
    }
    // Going in reverse closes every folder before the folder that holds it.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        ASSERT_TRUE(gsf_output_close(GSF_OUTPUT(*it)));
        g_object_unref(*it);
    }
    ASSERT_TRUE(gsf_output_close(GSF_OUTPUT(root))); // closes the sink too
    g_object_unref(root);
    g_object_unref(sink);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray patternBytes(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The same seed always gives the same bytes, so a test can regenerate the content it expects;
    // each step is a multiply-add modulo 2^32, and its top byte is kept.
    quint32 x = 2166136261u ^ quint32(seed);
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

void putU32(QByteArray& bytes, qint64 offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

namespace {

void putU16(QByteArray& bytes, qint64 offset, quint16 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

constexpr quint32 NoStream = 0xFFFFFFFFu;
constexpr quint32 EndOfChain = 0xFFFFFFFEu;
constexpr quint32 FatSector = 0xFFFFFFFDu;

} // namespace

QByteArray flatDirectoryFile(int streams)
{
    constexpr quint32 shift = 12;
    constexpr quint32 sectorSize = 1u << shift;
    constexpr quint32 perSector = sectorSize / 128;
    const quint32 entries = quint32(streams) + 1;
    // Each 4096-byte sector holds 32 entries; for 100 streams, 101 entries need (101 + 31) / 32 =
    // 4 directory sectors.
    const quint32 directorySectors = (entries + perSector - 1) / perSector;
    quint32 fatSectors = 1;
    // Grows the FAT until it has a slot for its own sectors and the directory's; one 1024-slot FAT
    // sector covers up to 1023 directory sectors.
    while (fatSectors + directorySectors > fatSectors * (sectorSize / 4))
        ++fatSectors;

    // The header takes a whole sector-sized slot; with 100 streams this is 4096 * (1 + 1 + 4) =
    // 24576 bytes.
    QByteArray file(qsizetype(sectorSize) * (1 + fatSectors + directorySectors), '\0');
    const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file.replace(0, 8, signature);
    putU16(file, 0x18, 0x3E);
    putU16(file, 0x1A, 4);
    putU16(file, 0x1C, 0xFFFE);
    putU16(file, 0x1E, shift);
    putU16(file, 0x20, 6);
    // These fields are the ones CompoundLayout reads back: the FAT sector count, the directory
    // start, the size cut-off and the mini FAT start, which is left without a chain.
    putU32(file, 0x2C, fatSectors);
    putU32(file, 0x30, fatSectors); // the directory follows the table
    putU32(file, 0x38, 4096);
    putU32(file, 0x3C, EndOfChain);
    putU32(file, 0x44, EndOfChain);
    // The header lists the FAT's sector numbers, and the unused slots are marked empty.
    for (int i = 0; i < 109; ++i)
        putU32(file, 0x4C + 4 * i, quint32(i) < fatSectors ? quint32(i) : NoStream);
    auto sectorAt = [&](quint32 sector) { return qint64(sectorSize) * (1 + sector); };
    for (quint32 i = 0; i < fatSectors * (sectorSize / 4); ++i) {
        quint32 value = NoStream;
        if (i < fatSectors)
            value = FatSector;
        else if (i < fatSectors + directorySectors)
            value = i + 1 < fatSectors + directorySectors ? i + 1 : EndOfChain;
        putU32(file, sectorAt(i / (sectorSize / 4)) + 4 * (i % (sectorSize / 4)), value);
    }
    for (quint32 e = 0; e < entries; ++e) {
        const qint64 at = sectorAt(fatSectors) + 128 * qint64(e);
        const QString name = e == 0 ? QStringLiteral("Root Entry") : QStringLiteral("s%1").arg(e);
        for (qsizetype c = 0; c < name.size(); ++c)
            putU16(file, at + 2 * c, name[c].unicode());
        putU16(file, at + 0x40, quint16(2 * (name.size() + 1)));
        file[at + 0x42] = char(e == 0 ? 5 : 2);
        file[at + 0x43] = 1;
        putU32(file, at + 0x44, NoStream);
        // The root's 0x4C field points at entry 1, and each stream's 0x48 field points at the next
        // entry, which makes the right-sibling chain.
        putU32(file, at + 0x48, e > 0 && e + 1 < entries ? e + 1 : NoStream);
        putU32(file, at + 0x4C, e == 0 && entries > 1 ? 1 : NoStream);
        putU32(file, at + 0x74, EndOfChain);
        putU32(file, at + 0x78, 0);
    }
    return file;
}

CompoundLayout::CompoundLayout(const QByteArray& file) : m_file(file)
{
    const char* h = file.constData();
    m_sectorSize = 1u << qFromLittleEndian<quint16>(h + 0x1E);
    const quint32 fatSectors = qFromLittleEndian<quint32>(h + 0x2C);
    m_directoryStart = qFromLittleEndian<quint32>(h + 0x30);
    m_cutoff = qFromLittleEndian<quint32>(h + 0x38);
    const quint32 miniFatStart = qFromLittleEndian<quint32>(h + 0x3C);
    // Only the header's 109 FAT references are read, so a larger FAT is cut short.
    for (quint32 i = 0; i < fatSectors && i < 109; ++i)
        m_fatSectors.push_back(qFromLittleEndian<quint32>(h + 0x4C + 4 * i));
    // Joining the FAT sectors in order makes a sector's number its index in m_fat.
    for (quint32 sector : m_fatSectors) {
        for (quint32 k = 0; k < m_sectorSize / 4; ++k)
            m_fat.push_back(qFromLittleEndian<quint32>(h + sectorOffset(sector) + 4 * k));
    }
    m_directorySectors = follow(m_fat, m_directoryStart);
    // With no mini FAT the start is past the table, so follow returns nothing and m_miniFat stays
    // empty.
    m_miniFatSectors = follow(m_fat, miniFatStart);
    for (quint32 sector : m_miniFatSectors) {
        for (quint32 k = 0; k < m_sectorSize / 4; ++k)
            m_miniFat.push_back(qFromLittleEndian<quint32>(h + sectorOffset(sector) + 4 * k));
    }
    // Every slot of the directory sectors is read, unused ones too (type 0), so an entry's index
    // is also its slot number.
    const int count = int(m_directorySectors.size() * (m_sectorSize / 128));
    for (int i = 0; i < count; ++i) {
        const char* e = h + entryOffset(i);
        Entry entry;
        entry.index = i;
        entry.type = quint8(e[0x42]);
        // The length field counts bytes including the terminator: "s1" stores 6, giving 2
        // characters.
        const int length = qFromLittleEndian<quint16>(e + 0x40) / 2 - 1;
        for (int c = 0; c < length && c < 32; ++c)
            entry.name += QChar(qFromLittleEndian<quint16>(e + 2 * c));
        entry.start = qFromLittleEndian<quint32>(e + 0x74);
        entry.size = qFromLittleEndian<quint32>(e + 0x78);
        m_entries.push_back(entry);
    }
}

const CompoundLayout::Entry& CompoundLayout::entry(const QString& name) const
{
    for (const Entry& e : m_entries) {
        // Type 0 marks an unused slot, whose name must not match.
        if (e.type != 0 && e.name == name)
            return e;
    }
    // The failure is recorded without stopping the test, and the first entry is returned so that
    // the caller can go on.
    ADD_FAILURE() << "no entry " << name.toStdString();
    return m_entries.front();
}

std::vector<quint32> CompoundLayout::follow(const std::vector<quint32>& table, quint32 start) const
{
    std::vector<quint32> sectors;
    // Any marker value is past the table's end and stops the walk; the size guard ends a looping
    // chain after table.size() + 1 steps. With table {x, 2, end} and start 1 the result is [1, 2].
    for (quint32 s = start; s < table.size() && sectors.size() <= table.size(); s = table[s])
        sectors.push_back(s);
    return sectors;
}

std::vector<quint32> CompoundLayout::chain(const Entry& entry) const
{
    return follow(isSmall(entry) ? m_miniFat : m_fat, entry.start);
}

qint64 CompoundLayout::sectorOffset(quint32 sector) const
{
    // The header slot is 512 bytes or one whole sector, whichever is larger: with 512-byte
    // sectors, sector 3 starts at 512 + 3 * 512 = 2048.
    return qint64(std::max<quint32>(512, m_sectorSize)) + qint64(sector) * m_sectorSize;
}

qint64 CompoundLayout::fatEntryOffset(quint32 sector) const
{
    const quint32 per = m_sectorSize / 4;
    // With 512-byte sectors, each FAT sector holds 128 slots, so the slot for sector 200 is slot
    // 72 of the second FAT sector.
    return sectorOffset(m_fatSectors.at(sector / per)) + 4 * qint64(sector % per);
}

qint64 CompoundLayout::miniFatEntryOffset(quint32 miniSector) const
{
    const quint32 per = m_sectorSize / 4;
    return sectorOffset(m_miniFatSectors.at(miniSector / per)) + 4 * qint64(miniSector % per);
}

qint64 CompoundLayout::entryOffset(int index) const
{
    const quint32 per = m_sectorSize / 128;
    // Each 512-byte directory sector holds 4 entries, so entry 5 is the second entry of the second
    // directory sector.
    return sectorOffset(m_directorySectors.at(quint32(index) / per)) + 128 * qint64(quint32(index) % per);
}

} // namespace kvq::test
