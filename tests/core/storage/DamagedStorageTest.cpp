// Damaged storages: whatever is wrong with the file, opening and reading it neither crashes nor
// hangs; a stream either counts as missing or fails to read with an error, and streams the damage
// does not touch still read whole.

#include "core/platform/Error.h"
#include "core/storage/CompoundFileGuard.h"
#include "core/storage/CompoundStorage.h"
#include "core/storage/StreamExtraction.h"
#include "support/CompoundFileSupport.h"
#include "support/FileBytes.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace kvq;
using namespace Qt::StringLiterals;
using test::CompoundLayout;

// The three ways a stream can come out of a damaged file: extracted byte for byte, reported absent
// by extractStream returning false, or extraction throwing Error.
enum class Outcome { Intact, Missing, ReadFails };

// gtest uses this operator to print Outcome values when the EXPECT_EQ in the test fails.
std::ostream& operator<<(std::ostream& os, Outcome o);

// The switch names every enumerator; the final "?" covers a value outside the enum.
const char* outcomeName(Outcome o)
{
    switch (o) {
    case Outcome::Intact:
        return "intact";
    case Outcome::Missing:
        return "missing";
    case Outcome::ReadFails:
        return "read fails";
    }
    return "?";
}

// Built once on first use and shared by sampleFile, the test loop and the keys of AllMissing. The
// backslash in Folder\inner.bin puts that stream in a sub-storage.
const std::map<QString, QByteArray>& sampleStreams()
{
    static const std::map<QString, QByteArray> streams = {
        {u"settings.ini"_s, QByteArray("[Type]\r\nProektType=Ebook\r\n")},
        {u"big.bin"_s, test::patternBytes(20000, 7)},  // big blocks
        {u"small.bin"_s, test::patternBytes(1000, 8)}, // mini blocks
        {u"Folder\\inner.bin"_s, test::patternBytes(6000, 9)},
    };
    return streams;
}

// Returns the raw bytes of a freshly written sample so a damage function can edit them in memory
// before they are written to another path.
QByteArray sampleFile(const QTemporaryDir& dir)
{
    std::vector<test::CompoundElement> elements;
    for (const auto& [path, data] : sampleStreams())
        elements.push_back({path, data});
    const QString path = dir.filePath(u"sample.kvq"_s);
    test::writeCompoundFile(path, elements);
    return test::readFile(path);
}

using Damage = std::function<void(QByteArray& file, const CompoundLayout& layout)>;

// The damage function edits the whole file's bytes, using a layout parsed from the undamaged file.
struct DamageCase {
    const char* label;
    Damage damage;
    std::map<QString, Outcome> expected; // streams not named here stay intact
};

void PrintTo(const DamageCase& row, std::ostream* os)
{
    *os << row.label;
}

// Runs one extraction with the log captured. A false return counts as Missing, and an Error counts
// as ReadFails once the target is gone and the warning is logged. Otherwise the copied bytes must
// equal the original. The sizes are compared first, so a mismatch shows both lengths, and
// EXPECT_TRUE on == keeps the whole arrays out of the output.
Outcome outcomeOf(const QString& storagePath, const QString& stream, const QByteArray& original,
                  const QString& target)
{
    // The same target path serves every stream, so a file left from an earlier stream must not
    // satisfy the exists check.
    QFile::remove(target);
    test::LogCapture log;
    try {
        if (!extractStream(storagePath, stream, target))
            return Outcome::Missing;
    } catch (const Error&) {
        EXPECT_FALSE(QFile::exists(target)) << "a failed extraction left a target behind";
        // How far the copy got and what the library refused go to the log.
        EXPECT_TRUE(log.has(QtWarningMsg, u"kvq.storage"_s, {stream, u"bytes copied: Cannot read"_s}))
            << log.dump();
        return Outcome::ReadFails;
    }
    const QByteArray copied = test::readFile(target);
    EXPECT_EQ(copied.size(), original.size()) << stream.toStdString();
    EXPECT_TRUE(copied == original) << stream.toStdString() << ": extracted bytes differ";
    return Outcome::Intact;
}

std::ostream& operator<<(std::ostream& os, Outcome o)
{
    return os << outcomeName(o);
}

class DamagedStorageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStorageTest, StreamsAreMissingOrFailToReadNeverWrong)
{
    QTemporaryDir dir;
    QByteArray file = sampleFile(dir);
    ASSERT_FALSE(file.isEmpty());
    // The layout argument is evaluated before the damage runs, so offsets are taken from the
    // undamaged file.
    GetParam().damage(file, CompoundLayout(file));
    // A name different from sample.kvq, which sampleFile wrote into the same directory.
    const QString path = dir.filePath(u"storage.kvq"_s);
    ASSERT_NO_FATAL_FAILURE(test::writeFile(path, file));

    // Every sample stream is checked; streams the case does not name must come out intact.
    for (const auto& [stream, bytes] : sampleStreams()) {
        const auto wanted = GetParam().expected.find(stream);
        const Outcome expected = wanted == GetParam().expected.end() ? Outcome::Intact : wanted->second;
        const Outcome actual = outcomeOf(path, stream, bytes, dir.filePath(u"target.bin"_s));
        EXPECT_EQ(actual, expected) << stream.toStdString();
    }
}

// Replaces the whole content; cases that use it ignore the layout.
void replaceWith(QByteArray& file, QByteArray bytes)
{
    file = std::move(bytes);
}

// Fields of a directory entry that link it into the tree.
constexpr qint64 LeftLink = 0x44;
constexpr qint64 RightLink = 0x48;
// Written in place of a right link to end a list at that entry, as in
// directory_entry_beside_the_root.
constexpr quint32 NoEntry = 0xFFFFFFFF;

// Overwrites one 32-bit link field of the directory entry with index from.
void link(QByteArray& file, const CompoundLayout& layout, int from, qint64 field, quint32 to)
{
    test::putU32(file, layout.entryOffset(from) + field, to);
}

// The entry whose right link is `index`: the one before it in its folder's list.
int leftNeighbour(const QByteArray& file, const CompoundLayout& layout, int index)
{
    // Each directory sector holds sectorSize / 128 entries of 128 bytes, e.g. 4 in a 512-byte
    // sector.
    const int entryCount = int(layout.directorySectors().size() * (layout.sectorSize() / 128));
    // Linear scan for the entry whose right link equals index; if none is found the test fails and
    // 0 is returned.
    for (int i = 0; i < entryCount; ++i) {
        if (qFromLittleEndian<quint32>(file.constData() + layout.entryOffset(i) + RightLink) ==
            quint32(index))
            return i;
    }
    ADD_FAILURE() << "no entry links to " << index;
    return 0;
}

// What every stream gives when the file as a whole is refused.
const std::map<QString, Outcome> AllMissing = {{u"settings.ini"_s, Outcome::Missing},
                                               {u"big.bin"_s, Outcome::Missing},
                                               {u"small.bin"_s, Outcome::Missing},
                                               {u"Folder\\inner.bin"_s, Outcome::Missing}};

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedStorageTest,
    testing::Values(
        DamageCase{"undamaged", [](QByteArray&, const CompoundLayout&) {}, {}},
        DamageCase{
            "not_a_compound_file",
            [](QByteArray& f, const CompoundLayout&) { replaceWith(f, "[Type]\r\nProektType=Ebook\r\n"); },
            AllMissing},
        DamageCase{"empty_file", [](QByteArray& f, const CompoundLayout&) { f.clear(); }, AllMissing},
        DamageCase{"truncated_in_the_header", [](QByteArray& f, const CompoundLayout&) { f.truncate(300); },
                   AllMissing},
        DamageCase{"truncated_in_the_middle",
                   [](QByteArray& f, const CompoundLayout&) { f.truncate(f.size() / 2); }, AllMissing},
        DamageCase{"big_chain_loops",
                   [](QByteArray& f, const CompoundLayout& l) {
                       // Pointing the third block's table entry back at the first turns big.bin's
                       // chain into a loop; only big.bin fails to read.
                       const auto chain = l.chain(l.entry(u"big.bin"_s));
                       test::putU32(f, l.fatEntryOffset(chain.at(2)), chain.at(0));
                   },
                   {{u"big.bin"_s, Outcome::ReadFails}}},
        DamageCase{"table_entry_past_the_table",
                   [](QByteArray& f, const CompoundLayout& l) {
                       const auto chain = l.chain(l.entry(u"big.bin"_s));
                       // The second block's table entry gets a value far beyond the table, and
                       // here the whole file is refused.
                       test::putU32(f, l.fatEntryOffset(chain.at(1)), 0x00FFFFF0);
                   },
                   AllMissing},
        DamageCase{"big_chain_points_past_the_end_of_the_file",
                   [](QByteArray& f, const CompoundLayout& l) {
                       const auto chain = l.chain(l.entry(u"big.bin"_s));
                       // The last block the table can describe must start past the end of the
                       // file, so linking to it points outside the data.
                       ASSERT_GT(qint64(l.sectorOffset(l.fatSize() - 1)), f.size());
                       test::putU32(f, l.fatEntryOffset(chain.at(1)), l.fatSize() - 1);
                   },
                   {{u"big.bin"_s, Outcome::ReadFails}}},
        DamageCase{"big_stream_starts_past_the_table",
                   [](QByteArray& f, const CompoundLayout& l) {
                       test::putU32(f, l.entryOffset(l.entry(u"big.bin"_s).index) + 0x74, 0x00FFFFF0);
                   },
                   {{u"big.bin"_s, Outcome::ReadFails}}},
        DamageCase{"big_stream_longer_than_its_chain",
                   [](QByteArray& f, const CompoundLayout& l) {
                       const auto& e = l.entry(u"big.bin"_s);
                       // Claims three sectors more than the stream holds, so the chain ends before
                       // the stated size is read.
                       test::putU32(f, l.entryOffset(e.index) + 0x78, quint32(e.size + 3 * l.sectorSize()));
                   },
                   {{u"big.bin"_s, Outcome::ReadFails}}},
        // The entry is dropped, and with it the entries linked below it.
        DamageCase{"stream_size_beyond_the_file",
                   [](QByteArray& f, const CompoundLayout& l) {
                       test::putU32(f, l.entryOffset(l.entry(u"big.bin"_s).index) + 0x78, 0x7FFFFFF0);
                   },
                   {{u"big.bin"_s, Outcome::Missing},
                    {u"small.bin"_s, Outcome::Missing},
                    {u"settings.ini"_s, Outcome::Missing}}},
        DamageCase{"small_chain_loops",
                   [](QByteArray& f, const CompoundLayout& l) {
                       const auto chain = l.chain(l.entry(u"small.bin"_s));
                       // Unlike the big-block loop, a loop in the mini table makes small.bin count
                       // as missing rather than fail to read.
                       test::putU32(f, l.miniFatEntryOffset(chain.at(3)), chain.at(0));
                   },
                   {{u"small.bin"_s, Outcome::Missing}}},
        DamageCase{"small_chain_points_past_the_table",
                   [](QByteArray& f, const CompoundLayout& l) {
                       const auto chain = l.chain(l.entry(u"small.bin"_s));
                       // A mini-table entry far past the table also makes small.bin count as
                       // missing.
                       test::putU32(f, l.miniFatEntryOffset(chain.at(1)), 0x00FFFFF0);
                   },
                   {{u"small.bin"_s, Outcome::Missing}}},
        // The writer links a folder's entries as a list to the right; settings.ini ends it. Links
        // that make the directory anything but a tree make the whole file unreadable: the
        // container library would drop what it meets twice, or leak what stands beside the root.
        DamageCase{"directory_entry_links_back_up",
                   [](QByteArray& f, const CompoundLayout& l) {
                       // Left link to entry 0 and right link to itself: the directory walk would
                       // meet settings.ini again.
                       const auto& e = l.entry(u"settings.ini"_s);
                       link(f, l, e.index, LeftLink, 0);
                       link(f, l, e.index, RightLink, quint32(e.index));
                   },
                   AllMissing},
        DamageCase{"directory_entry_linked_twice",
                   [](QByteArray& f, const CompoundLayout& l) {
                       // big.bin's left link points at settings.ini, which another link already
                       // reaches, so the entry is reached twice.
                       link(f, l, l.entry(u"big.bin"_s).index, LeftLink,
                            quint32(l.entry(u"settings.ini"_s).index));
                   },
                   AllMissing},
        DamageCase{"directory_links_go_round_through_a_folder",
                   [](QByteArray& f, const CompoundLayout& l) {
                       // inner.bin's right link points back at its own folder, closing a cycle
                       // through Folder.
                       link(f, l, l.entry(u"inner.bin"_s).index, RightLink,
                            quint32(l.entry(u"Folder"_s).index));
                   },
                   AllMissing},
        DamageCase{"directory_entry_beside_the_root",
                   [](QByteArray& f, const CompoundLayout& l) {
                       // settings.ini is cut off from its left neighbour and hung on the root
                       // entry's right link instead.
                       const int settings = l.entry(u"settings.ini"_s).index;
                       link(f, l, leftNeighbour(f, l, settings), RightLink, NoEntry);
                       link(f, l, 0, RightLink, quint32(settings));
                   },
                   AllMissing},
        // A link to no entry at all is skipped, and only what hangs from it is lost.
        DamageCase{"directory_link_past_the_directory",
                   [](QByteArray& f, const CompoundLayout& l) {
                       // Expects every stream intact: settings.ini ends its list, so nothing else
                       // hangs from the bad link.
                       link(f, l, l.entry(u"settings.ini"_s).index, RightLink, 0x00FFFFF0);
                   },
                   {}},
        DamageCase{"directory_chain_loops_back",
                   [](QByteArray& f, const CompoundLayout& l) {
                       const auto sectors = l.directorySectors();
                       ASSERT_GE(sectors.size(), 2u);
                       // The last directory sector's table entry points back at the first, so the
                       // directory chain loops; every stream still reads whole.
                       test::putU32(f, l.fatEntryOffset(sectors.back()), sectors.front());
                   },
                   {}},
        // Entries in the sectors the chain no longer reaches are lost.
        DamageCase{"directory_chain_cut_to_its_first_sector",
                   [](QByteArray& f, const CompoundLayout& l) {
                       // The first directory sector now links to itself, so only its entries are
                       // reached; small.bin and settings.ini lie beyond it.
                       test::putU32(f, l.fatEntryOffset(l.directoryStart()), l.directoryStart());
                   },
                   {{u"small.bin"_s, Outcome::Missing}, {u"settings.ini"_s, Outcome::Missing}}},
        DamageCase{"table_sector_past_the_end",
                   [](QByteArray& f, const CompoundLayout&) { test::putU32(f, 0x4C, 0x00FFFFF0); },
                   AllMissing},
        DamageCase{
            "directory_of_a_hundred_thousand_entries",
            [](QByteArray& f, const CompoundLayout&) { replaceWith(f, test::flatDirectoryFile(100000)); },
            AllMissing}),
    [](const testing::TestParamInfo<DamageCase>& row) { return std::string(row.param.label); });

// A sparse file of 300 MB whose header claims 614000 table blocks: the container library would
// put a 9.8 MB bitmap on the stack for it.
void writeHugeTableHeader(const QString& path)
{
    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    header[0x1E] = 9;
    header[0x20] = 6;
    // 614000 blocks of 128 entries each make the 78592000 entries named in the refusal log.
    test::putU32(header, 0x2C, 614000);
    test::putU32(header, 0x38, 4096);
    test::putU32(header, 0x3C, 0xFFFFFFFE);
    // Integer arithmetic rounding (614000 − 109) / 127 up: 614017 / 127 gives 4834.
    test::putU32(header, 0x48, (614000 - 109 + 126) / 127);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header);
    // Grows the file to 300 MiB, 300 << 20 bytes, behind the 512-byte header.
    ASSERT_TRUE(file.resize(qint64(300) << 20));
}

TEST(CompoundFileGuardTest, RefusesAHeaderThatClaimsAHugeAllocationTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"huge.kvq"_s);
    ASSERT_NO_FATAL_FAILURE(writeHugeTableHeader(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The guard names a hazard for this header, and the storage and extraction below then refuse
    // the file. extractStream returns false instead of throwing.
    EXPECT_FALSE(CompoundFileGuard::hazard(file).isEmpty());
    file.close();
    CompoundStorage storage(path);
    EXPECT_EQ(storage.stg(), nullptr);
    EXPECT_FALSE(extractStream(path, u"settings.ini"_s, dir.filePath(u"out"_s)));
}

// The guard reports no hazard, as an empty QString, for a file the writer made, even one that
// needs the meta-block chain. Both extractions match names without regard to case.
TEST(CompoundFileGuardTest, AcceptsWhatTheWriterMakesIncludingLargeFiles)
{
    // 8 MB in 512-byte blocks needs more table blocks than the header can name, so the reader has
    // to follow the chain of meta blocks as the library does.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"large.kvq"_s);
    // 8 << 20 bytes, 8388608.
    const QByteArray large = test::patternBytes(8 << 20, 11);
    ASSERT_NO_FATAL_FAILURE(test::writeCompoundFile(
        path, {{u"settings.ini"_s, "[Type]"}, {u"Videopr.swf"_s, large}, {u"A\\B\\C\\d.txt"_s, "deep"}}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(CompoundFileGuard::hazard(file), QString());
    file.close();
    ASSERT_TRUE(extractStream(path, u"videopr.SWF"_s, dir.filePath(u"Videopr.swf"_s)));
    EXPECT_TRUE(test::readFile(dir.filePath(u"Videopr.swf"_s)) == large);
    EXPECT_TRUE(extractStream(path, u"a\\b\\c\\D.TXT"_s, dir.filePath(u"d.txt"_s)));
}

// A storage that is refused says why in the kvq.storage log, with the file it concerns: what the
// guard found before the container library was let near the file, or the library's own error.
struct RefusalCase {
    const char* label;
    std::function<void(const QString& path)> write;
    const char* reason;
};

void PrintTo(const RefusalCase& row, std::ostream* os)
{
    *os << row.label;
}

class StorageRefusalLog : public testing::TestWithParam<RefusalCase> {};

TEST_P(StorageRefusalLog, ReasonReachesTheStorageLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"storage.kvq"_s);
    ASSERT_NO_FATAL_FAILURE(GetParam().write(path));
    test::LogCapture log;
    EXPECT_FALSE(extractStream(path, u"settings.ini"_s, dir.filePath(u"settings.ini"_s)));
    // The warning must name both the file and the reason, so a refusal can be traced to the
    // storage it concerns.
    EXPECT_TRUE(log.has(QtWarningMsg, u"kvq.storage"_s, {path, QString::fromUtf8(GetParam().reason)}))
        << log.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, StorageRefusalLog,
    testing::Values(
        RefusalCase{"shorter_than_a_header",
                    [](const QString& path) { test::writeFile(path, "[Type]\r\nProektType=Ebook\r\n"); },
                    "shorter than a compound file header"},
        RefusalCase{"not_a_compound_file",
                    [](const QString& path) { test::writeFile(path, QByteArray(4096, ';')); },
                    "no compound file signature"},
        RefusalCase{"header_claims_a_huge_allocation_table",
                    [](const QString& path) { writeHugeTableHeader(path); },
                    "block allocation table of 78592000 entries"},
        RefusalCase{"directory_of_a_hundred_thousand_entries",
                    [](const QString& path) { test::writeFile(path, test::flatDirectoryFile(100000)); },
                    "directory of"},
        RefusalCase{"table_sector_past_the_end",
                    [](const QString& path) {
                        // The source directory only lives inside the lambda; the bytes are kept in
                        // memory and written to path.
                        QTemporaryDir source;
                        QByteArray file = sampleFile(source);
                        test::putU32(file, 0x4C, 0x00FFFFF0);
                        test::writeFile(path, file);
                    },
                    "inconsistent block allocation table"},
        RefusalCase{"no_such_file", [](const QString&) {}, "no such file"},
        // Past the guard: the library's own refusal, in its words.
        RefusalCase{"root_entry_of_the_wrong_type",
                    [](const QString& path) {
                        QTemporaryDir source;
                        QByteArray file = sampleFile(source);
                        const CompoundLayout layout(file);
                        // Zeroing the byte at 0x42 of entry 0 passes the guard, so the refusal
                        // logged is the library's own message.
                        file[layout.entryOffset(0) + 0x42] = 0;
                        test::writeFile(path, file);
                    },
                    "Problems reading directory"}),
    [](const testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.label); });

} // namespace
