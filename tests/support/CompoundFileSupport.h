#pragma once

// Writing and taking apart compound files for the storage tests: real files written with the
// container library, and the layout knowledge needed to damage them on purpose.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace kvq::test {

struct CompoundElement {
    QString path;        // backslash-separated; folders on the way are made as needed
    QByteArray data;     // a stream's bytes
    bool folder = false; // an (empty) folder instead of a stream
};

// Writes with the container library's own writer; fails the calling test on error.
void writeCompoundFile(const QString& path, const std::vector<CompoundElement>& elements);

void writeFile(const QString& path, const QByteArray& bytes);

// Bytes of a recognisable pattern, different for each seed.
QByteArray patternBytes(qsizetype size, int seed);

// A compound file whose root holds `streams` empty streams chained as right siblings: the shape
// that makes a recursive directory reader go as deep as there are entries. 4096-byte sectors.
QByteArray flatDirectoryFile(int streams);

// The layout of a compound file, read the simple way (header table references only, as small test
// files need), with the offsets of the fields a test damages.
class CompoundLayout {
public:
    struct Entry {
        int index = 0;
        QString name;
        int type = 0; // 1 folder, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
    };

    explicit CompoundLayout(const QByteArray& file);

    quint32 sectorSize() const { return m_sectorSize; }
    const Entry& entry(const QString& name) const; // fails the test when missing
    // The chain of a stream: big-block sectors, or mini sectors for a stream under the cut-off.
    std::vector<quint32> chain(const Entry& entry) const;
    bool isSmall(const Entry& entry) const { return entry.size < m_cutoff; }

    qint64 fatEntryOffset(quint32 sector) const;
    qint64 miniFatEntryOffset(quint32 miniSector) const;
    qint64 entryOffset(int index) const;
    qint64 sectorOffset(quint32 sector) const;
    quint32 fatSize() const { return quint32(m_fat.size()); }
    quint32 directoryStart() const { return m_directoryStart; }
    const std::vector<quint32>& directorySectors() const { return m_directorySectors; }

private:
    std::vector<quint32> follow(const std::vector<quint32>& table, quint32 start) const;

    QByteArray m_file;
    quint32 m_sectorSize = 512;
    quint32 m_cutoff = 4096;
    quint32 m_directoryStart = 0;
    std::vector<quint32> m_fatSectors;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFatSectors;
    std::vector<quint32> m_miniFat;
    std::vector<quint32> m_directorySectors;
    std::vector<Entry> m_entries;
};

void putU32(QByteArray& bytes, qint64 offset, quint32 value);

} // namespace kvq::test
