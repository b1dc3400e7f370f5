#include "core/storage/CompoundFileGuard.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <vector>

namespace kvq {
namespace {

constexpr qint64 HeaderSize = 512;
constexpr int HeaderTableBlocks = 109; // references to table blocks held in the header itself
constexpr quint32 Unused = 0xFFFFFFFFu;
constexpr quint32 FirstSpecialValue = 0xFFFFFFFCu; // the table's markers start here
constexpr std::size_t MaxRunBlocks = 256;          // blocks of the table read in one go

// Directory entries: 128 bytes each, linked into a tree by entry numbers.
constexpr quint32 EntrySize = 128;
constexpr int EntryType = 0x42;
constexpr int EntryLeft = 0x44;
constexpr int EntryRight = 0x48;
constexpr int EntryChild = 0x4C;
constexpr int EntrySize32 = 0x78;
constexpr quint8 TypeFolder = 1;
constexpr quint8 TypeStream = 2;
constexpr quint8 TypeRoot = 5;

constexpr unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

quint32 le32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

quint16 le16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

class Scanner {
public:
    explicit Scanner(QIODevice& file) : m_file(file), m_size(file.size()) {}

    QString run();

private:
    bool readAt(qint64 offset, qint64 length, QByteArray& out);
    qint64 blockOffset(quint32 block) const;
    bool readBlock(quint32 block, QByteArray& out);
    // Fills table entries from the blocks that `refs` names, as the library does: an unused
    // reference stands for a block of unused entries; an entry that points past the table and is
    // not a marker makes the table inconsistent.
    bool readTableBlocks(const quint32* refs, std::size_t count);
    // The blocks of the chain that starts at `start`, up to its end, a block past the table or a
    // block met before; or only how many there are.
    std::vector<quint32> chain(quint32 start) const;
    quint64 chainLength(quint32 start) const;
    QString directoryHazard(const std::vector<quint32>& directory);

    QIODevice& m_file;
    qint64 m_size;
    quint32 m_blockSize = 0;
    quint64 m_maxBlock = 0;
    std::vector<quint32> m_table;
    std::size_t m_filled = 0;
};

bool Scanner::readAt(qint64 offset, qint64 length, QByteArray& out)
{
    if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
        return false;
    if (!m_file.seek(offset))
        return false;
    out = m_file.read(length);
    return out.size() == length;
}

qint64 Scanner::blockOffset(quint32 block) const
{
    return std::max<qint64>(HeaderSize, m_blockSize) + qint64(block) * m_blockSize;
}

bool Scanner::readBlock(quint32 block, QByteArray& out)
{
    return block < m_maxBlock && readAt(blockOffset(block), m_blockSize, out);
}

bool Scanner::readTableBlocks(const quint32* refs, std::size_t count)
{
    const std::size_t perBlock = m_blockSize / 4;
    QByteArray run;
    for (std::size_t i = 0; i < count;) {
        if (m_filled + perBlock > m_table.size())
            return false;
        if (refs[i] == Unused) {
            std::fill_n(m_table.begin() + std::ptrdiff_t(m_filled), perBlock, Unused);
            m_filled += perBlock;
            ++i;
            continue;
        }
        // Writers put the table's blocks one after another: read each run of them in one go.
        std::size_t length = 1;
        while (i + length < count && refs[i + length] != Unused && refs[i + length] == refs[i] + length &&
               length < MaxRunBlocks && m_filled + (length + 1) * perBlock <= m_table.size())
            ++length;
        if (quint64(refs[i]) + length > m_maxBlock)
            length = 1; // let readBlock refuse it
        if (length == 1 ? !readBlock(refs[i], run)
                        : !readAt(blockOffset(refs[i]), qint64(length) * m_blockSize, run))
            return false;
        for (std::size_t k = 0; k < length * perBlock; ++k) {
            const quint32 entry = le32(run.constData() + 4 * k);
            if (entry >= m_table.size() && entry < FirstSpecialValue)
                return false;
            m_table[m_filled + k] = entry;
        }
        m_filled += length * perBlock;
        i += length;
    }
    return true;
}

std::vector<quint32> Scanner::chain(quint32 start) const
{
    std::vector<bool> seen(m_table.size());
    std::vector<quint32> blocks;
    for (quint32 block = start; block < m_table.size() && !seen[block]; block = m_table[block]) {
        seen[block] = true;
        blocks.push_back(block);
    }
    return blocks;
}

quint64 Scanner::chainLength(quint32 start) const
{
    std::vector<bool> seen(m_table.size());
    quint64 length = 0;
    for (quint32 block = start; block < m_table.size() && !seen[block]; block = m_table[block]) {
        seen[block] = true;
        ++length;
    }
    return length;
}

// The library (libgsf 1.14.50) builds the directory tree by following each entry's left, right and
// child links from entry 0. An entry it meets a second time it skips, so a file whose links meet
// again or go round is one no writer made. Entries linked beside entry 0 are worse: the library
// builds them with no parent to hold them and never frees them, so every open of such a file
// leaks them with all that hangs below. The walk here follows the links the library follows and
// skips what it skips (links past the directory, unreadable blocks, entries of unknown type,
// streams larger than the file, whose links it does not follow either).
QString Scanner::directoryHazard(const std::vector<quint32>& directory)
{
    const quint32 perBlock = m_blockSize / EntrySize;
    const quint64 entryCount = quint64(directory.size()) * perBlock;
    std::vector<bool> seen(entryCount);
    std::vector<QByteArray> blocks(directory.size());
    std::vector<bool> unreadable(directory.size());
    struct Link {
        quint32 entry;
        bool besideRoot; // linked, directly or through its neighbours, beside entry 0
    };
    std::vector<Link> pending{{0, false}};
    while (!pending.empty()) {
        const Link link = pending.back();
        pending.pop_back();
        if (link.entry >= entryCount)
            continue; // no entry at all, or one past the directory
        if (seen[link.entry])
            return QStringLiteral("directory entry %1 is linked more than once").arg(link.entry);
        seen[link.entry] = true;
        const std::size_t block = link.entry / perBlock;
        if (unreadable[block])
            continue;
        if (blocks[block].isEmpty() && !readBlock(directory[block], blocks[block])) {
            unreadable[block] = true;
            continue;
        }
        const char* entry = blocks[block].constData() + (link.entry % perBlock) * EntrySize;
        const auto type = quint8(entry[EntryType]);
        if (type != TypeFolder && type != TypeStream && type != TypeRoot)
            continue;
        if (link.besideRoot)
            return QStringLiteral("directory entry %1 is linked beside the root").arg(link.entry);
        // Only entry 0 gets here without a parent; the library takes it for the root, whatever its type.
        const bool root = link.entry == 0;
        if (!root && type == TypeStream && le32(entry + EntrySize32) > quint32(m_size))
            continue;
        pending.push_back({le32(entry + EntryLeft), root});
        pending.push_back({le32(entry + EntryRight), root});
        if (root || type != TypeStream)
            pending.push_back({le32(entry + EntryChild), false});
    }
    return {};
}

QString Scanner::run()
{
    QByteArray header;
    if (!readAt(0, HeaderSize, header))
        return QStringLiteral("shorter than a compound file header");
    if (!std::equal(std::begin(Signature), std::end(Signature),
                    reinterpret_cast<const unsigned char*>(header.constData())))
        return QStringLiteral("no compound file signature");
    const char* h = header.constData();
    const quint32 blockShift = le16(h + 0x1E);
    const quint32 smallShift = le16(h + 0x20);
    quint32 tableBlocks = le32(h + 0x2C);
    const quint32 directoryStart = le32(h + 0x30);
    const quint32 smallTableStart = le32(h + 0x3C);
    const quint32 smallTableBlocks = le32(h + 0x40);
    quint32 metaBlock = le32(h + 0x44);
    quint32 metaBlocks = le32(h + 0x48);
    if (blockShift < 6 || blockShift >= 31 || smallShift > blockShift || (m_size >> blockShift) < 1)
        return QStringLiteral("unreasonable block sizes");

    m_blockSize = quint32(1) << blockShift;
    m_maxBlock = quint64(m_size - HeaderSize + m_blockSize - 1) / m_blockSize;
    const quint64 perBlock = m_blockSize / 4;
    if (tableBlocks >= m_maxBlock || smallTableBlocks >= m_maxBlock)
        return QStringLiteral("inconsistent block allocation table");
    const quint64 tableEntries = quint64(tableBlocks) * perBlock;
    if (tableEntries > CompoundFileGuard::MaxTableEntries)
        return QStringLiteral("block allocation table of %1 entries").arg(tableEntries);
    m_table.assign(tableEntries, Unused);

    // The header's own references first, then the chain of meta blocks, each holding the references
    // of further table blocks and, in its last entry, the next meta block.
    std::vector<quint32> refs(HeaderTableBlocks);
    for (int i = 0; i < HeaderTableBlocks; ++i)
        refs[std::size_t(i)] = le32(h + 0x4C + 4 * i);
    quint32 count = std::min<quint32>(tableBlocks, HeaderTableBlocks);
    if (!readTableBlocks(refs.data(), count))
        return QStringLiteral("inconsistent block allocation table");
    tableBlocks -= count;
    const quint32 refsPerMetaBlock = quint32(perBlock) - 1;
    QByteArray meta;
    while (metaBlocks-- > 0) {
        if (!readBlock(metaBlock, meta))
            return QStringLiteral("inconsistent block allocation table");
        refs.resize(perBlock);
        for (quint64 k = 0; k < perBlock; ++k)
            refs[k] = le32(meta.constData() + 4 * k);
        if (metaBlocks == 0) {
            if (refsPerMetaBlock < tableBlocks)
                return QStringLiteral("inconsistent block allocation table");
            count = tableBlocks;
        } else {
            metaBlock = refs[refsPerMetaBlock];
            if (tableBlocks < refsPerMetaBlock)
                return QStringLiteral("inconsistent block allocation table");
            tableBlocks -= refsPerMetaBlock;
            count = refsPerMetaBlock;
        }
        if (!readTableBlocks(refs.data(), count))
            return QStringLiteral("inconsistent block allocation table");
    }

    const quint64 directorySlots = chainLength(directoryStart) * (m_blockSize / EntrySize);
    if (directorySlots > CompoundFileGuard::MaxDirectorySlots)
        return QStringLiteral("directory of %1 entries").arg(directorySlots);
    const quint64 smallTableEntries = chainLength(smallTableStart) * perBlock;
    if (smallTableEntries > CompoundFileGuard::MaxTableEntries)
        return QStringLiteral("small-block allocation table of %1 entries").arg(smallTableEntries);
    return directoryHazard(chain(directoryStart));
}

} // namespace

QString CompoundFileGuard::hazard(QIODevice& file)
{
    if (!file.isOpen() || !file.isReadable() || file.isSequential())
        return QStringLiteral("not readable");
    return Scanner(file).run();
}

} // namespace kvq
