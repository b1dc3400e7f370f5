/*
 * Tests Package, which reads a book file made of shell bytes followed by a package that
 * PackageWriter builds. sampleBook supplies one such file. The lookup rows check that find matches
 * the type and the name in any case, prefers language 0 and treats names as text. The damage rows
 * corrupt the bytes in place, some of them resealing the checksums through the trailer fields, and
 * expect fromBytes to throw an Error naming the book and to log the reason under kvq.package.
 * Entry checksums are checked only when data reads an entry, and the writer refuses a duplicate
 * entry when it builds.
 */
#include "core/package/Package.h"

#include "core/package/PackageFormat.h"
#include "core/package/PackageWriter.h"
#include "core/platform/Error.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kvq::Package;
using kvq::PackageWriter;
using kvq::ResourceType;

// One numbered and one named resource type, so the lookups cover both ways a type is given.
const ResourceType Html = ResourceType::number(kvq::RT_HTML);
const ResourceType Data = ResourceType::named("DATA");

// A book as the builder makes it: some shell bytes, then the package.
QByteArray sampleBook()
{
    PackageWriter w;
    w.setEditionId("kvq-test-1");
    w.add(Html, "P1", 0, "<html>one</html>");
    w.add(Html, "P5", 0, "<html>five</html>");
    w.add(Html, "IM000", 0, QByteArray("\xFF\xD8\xFF\xE0jpeg", 8));
    // STORAGE is added in language 1049 before the neutral copy, so the neutral_preferred row
    // cannot pass just by taking the first match.
    w.add(Data, "STORAGE", 1049, "russian storage");
    w.add(Data, "STORAGE", 0, "neutral storage");
    // ADVBLOCK has only a 1049 copy, which lookups still return because no neutral entry exists.
    w.add(Data, "ADVBLOCK", 1049, "russian advert only");
    // A Cyrillic type and name check that case-insensitive matching is not limited to ASCII.
    w.add(ResourceType::named("Дата"), "Ёлка", 0, "cyrillic");
    // The shell is 1 + 23 = 24 bytes, which is the shellSize expected below and the offset the
    // entry-damage test relies on.
    return QByteArray("\x7F"
                      "ELF shell program bytes") +
           w.build();
}

// One lookup row; its label also becomes the gtest name.
struct LookupCase {
    const char* label;
    ResourceType type;
    QString name;
    QByteArray expected; // empty: not found
};

class PackageLookup : public testing::TestWithParam<LookupCase> {};

// Builds a fresh package for each row and checks both the entry find returns and the bytes data
// gives for it.
TEST_P(PackageLookup, FindsByTypeNameAndLanguage)
{
    const auto& c = GetParam();
    const Package package = Package::fromBytes(sampleBook(), "book");
    const kvq::PackageEntry* entry = package.find(c.type, c.name);
    if (c.expected.isEmpty()) {
        EXPECT_EQ(entry, nullptr);
        return;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(package.data(*entry), c.expected);
}

// The naming lambda turns each label into the test name, so labels must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackageLookup,
    testing::Values(LookupCase{"exact", Html, "P5", "<html>five</html>"},
                    LookupCase{"lower_case_name", Html, "p5", "<html>five</html>"},
                    LookupCase{"type_name_any_case", ResourceType::named("data"), "storage",
                               "neutral storage"},
                    LookupCase{"neutral_preferred_over_1049", Data, "STORAGE", "neutral storage"},
                    LookupCase{"other_language_when_no_neutral", Data, "ADVBLOCK", "russian advert only"},
                    LookupCase{"cyrillic_names_any_case", ResourceType::named("ДАТА"), "ёЛКА", "cyrillic"},
                    LookupCase{"leading_zero_is_another_name", Html, "P05", {}},
                    LookupCase{"wrong_type", Data, "P1", {}},
                    LookupCase{"number_type_by_text", ResourceType::fromText("#23"), "im000",
                               QByteArray("\xFF\xD8\xFF\xE0jpeg", 8)},
                    LookupCase{"missing", Html, "P20", {}}),
    [](const auto& row) { return row.param.label; });

TEST(Package, CarriesTheEditionIdAndTheShellSize)
{
    const Package package = Package::fromBytes(sampleBook(), "book");
    EXPECT_EQ(package.editionId(), "kvq-test-1");
    // 24 is the shell length from sampleBook; 7 counts every add, both STORAGE languages included.
    EXPECT_EQ(package.shellSize(), 24u);
    EXPECT_EQ(package.entries().size(), 7u);
}

TEST(Package, MapsABookFileAndServesBytesInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sampleBook());
    f.close();
    // Package::open takes the book from a path on disk rather than from bytes in memory.
    const Package package = Package::open(path);
    const auto* entry = package.find(Html, u"p1");
    ASSERT_NE(entry, nullptr);
    const QByteArrayView first = package.data(*entry);
    EXPECT_EQ(first, "<html>one</html>");
    EXPECT_EQ(first.data(), package.data(*entry).data()); // no copy per call
}

// Every kind of damage is found when the package is opened, names the book and reads nothing
// outside the file (the sanitizer preset checks the last part). The reader's message says what is
// wrong in their words; the technical reason goes to the kvq.package log.
struct DamageCase {
    const char* label;
    // Edits the sample book in place before it is opened.
    std::function<void(QByteArray&)> damage;
    // Part of the reader's error text, which must also contain the book path.
    const char* messagePart;
    // Part of the technical reason expected in the kvq.package log.
    const char* logPart;
    QtMsgType logType = QtWarningMsg; // a file with no package at all is not damage to warn of
};

// Lets gtest print a row as its label instead of as raw bytes of the struct with its
// std::function.
void PrintTo(const DamageCase& row, std::ostream* os)
{
    *os << row.label;
}

class PackageDamage : public testing::TestWithParam<DamageCase> {};

// fromBytes must throw; reaching FAIL means the damage went unnoticed.
TEST_P(PackageDamage, IsReportedWithTheBookName)
{
    QByteArray book = sampleBook();
    GetParam().damage(book);
    try {
        (void)Package::fromBytes(book, "/books/kniga");
        FAIL() << "damage not found";
    } catch (const kvq::Error& e) {
        EXPECT_TRUE(e.text().contains("/books/kniga")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QString::fromUtf8(GetParam().messagePart))) << e.text().toStdString();
    }
}

TEST_P(PackageDamage, ReasonReachesThePackageLog)
{
    QByteArray book = sampleBook();
    GetParam().damage(book);
    // The capture starts after the damage is done and before fromBytes, so it sees the messages
    // from opening.
    kvq::test::LogCapture log;
    EXPECT_THROW((void)Package::fromBytes(book, "/books/kniga"), kvq::Error);
    // The logged message must carry the row's level, the kvq.package category, the book path and
    // the reason part.
    EXPECT_TRUE(
        log.has(GetParam().logType, "kvq.package", {"/books/kniga", QString::fromUtf8(GetParam().logPart)}))
        << log.dump();
}

// Size of the trailer at the end of the file; the helpers and damage rows address its fields from
// b.size() - T.
constexpr auto T = kvq::package_format::trailerSize;

// Writes v in little-endian order, lowest byte first, over 8 bytes; putU32At does the same over 4,
// so 0x01020304 becomes 04 03 02 01.
void putU64At(QByteArray& b, qsizetype at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void putU32At(QByteArray& b, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Enlarges the first entry's recorded size and recomputes both checksums, so only the range check
// on entries can catch the damage.
void patchFirstEntrySizeAndReseal(QByteArray& b, std::uint64_t size)
{
    namespace fmt = kvq::package_format;
    const auto* u = reinterpret_cast<const uchar*>(b.constData());
    const qsizetype trailer = b.size() - qsizetype(T);
    // The trailer field at +16 holds the distance back from the trailer to the package start; for
    // the unmodified sample book that start is 24.
    const auto packageStart = qsizetype(std::uint64_t(trailer) - fmt::readU64(u + trailer + 16));
    // The directory offset at +24 counts from the package start; the directory size is at +32.
    const auto dir = packageStart + qsizetype(fmt::readU64(u + trailer + 24));
    const auto dirSize = qsizetype(fmt::readU64(u + trailer + 32));
    // The directory opens with a 16-bit length followed by that many bytes, which are skipped to
    // reach the first entry.
    const auto firstEntry = dir + 2 + fmt::readU16(u + dir);
    // The entry's size is an 8-byte field at offset 20 within the entry.
    putU64At(b, firstEntry + 20, size);
    // The directory checksum at +40 must be written before the trailer checksum is taken, because
    // that checksum covers the trailer's first 44 bytes, this field included.
    putU32At(b, trailer + 40, fmt::checksum(b.constData() + dir, std::size_t(dirSize)));
    putU32At(b, trailer + 44, fmt::checksum(b.constData() + trailer, 44));
}

// Overwrites the entry count at trailer +12 and reseals only the trailer, since the count lies
// outside the directory.
void patchEntryCountAndReseal(QByteArray& b, std::uint32_t count)
{
    const qsizetype trailer = b.size() - qsizetype(T);
    putU32At(b, trailer + 12, count);
    putU32At(b, trailer + 44, kvq::package_format::checksum(b.constData() + trailer, 44));
}

// The rows run from no package at all, logged at info level, through checksum failures to resealed
// files that pass both checksums but describe entries beyond the bytes there are.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackageDamage,
    testing::Values(DamageCase{"empty_file", [](QByteArray& b) { b.clear(); }, "нет книги",
                               "0 bytes, too short", QtInfoMsg},
                    DamageCase{"bare_shell",
                               [](QByteArray& b) {
                                   // 1 + 8 = 9 bytes, the length the expected log reason names.
                                   b = "\x7F"
                                       "ELF only";
                               },
                               "нет книги", "9 bytes, too short", QtInfoMsg},
                    DamageCase{"truncated_tail", [](QByteArray& b) { b.chop(10); }, "нет книги",
                               "no package trailer", QtInfoMsg},
                    DamageCase{"trailer_bit_flip", [](QByteArray& b) { b[b.size() - T + 13] ^= 1; },
                               "оглавление", "trailer checksum"},
                    DamageCase{"directory_bit_flip", [](QByteArray& b) { b[b.size() - T - 5] ^= 0x40; },
                               "оглавление", "directory checksum"},
                    DamageCase{"front_cut_off", [](QByteArray& b) { b = b.right(b.size() - 40); }, "короче",
                               "does not fit"},
                    DamageCase{"entry_past_directory_resealed",
                               [](QByteArray& b) {
                                   // A directory with valid checksums whose first entry runs past the entry
                                   // area.
                                   patchFirstEntrySizeAndReseal(b, 1u << 20);
                               },
                               "выходит за пределы", "of 1048576 bytes at"},
                    // Far more entries than the directory has room for: found short, not taken at its word.
                    DamageCase{"entry_count_past_the_directory_resealed",
                               [](QByteArray& b) { patchEntryCountAndReseal(b, 0xFFFFFFFF); }, "оглавление",
                               "an entry"}),
    [](const auto& row) { return row.param.label; });

// A checksum over the entry bytes is only looked at when they are read, so the last case above
// must fail on read, not on open.
TEST(Package, EntryDamageShowsWhenItsBytesAreRead)
{
    QByteArray book = sampleBook();
    // Offset 24 skips the shell, so this flips a bit in the third of P1's 16 data bytes while the
    // directory and trailer checksums still pass.
    book[24 + 2] ^= 1; // inside "<html>one</html>", the first entry
    const Package package = Package::fromBytes(book, "book");
    // P5 is untouched and reads without error, so the check is made entry by entry.
    EXPECT_NO_THROW((void)package.data(*package.find(Html, u"P5")));
    kvq::test::LogCapture log;
    EXPECT_THROW((void)package.data(*package.find(Html, u"P1")), kvq::Error);
    // The reason names the entry and its size: 16 is the length of "<html>one</html>".
    EXPECT_TRUE(log.has(QtWarningMsg, "kvq.package", {"entry P1 of 16 bytes", "checksum"})) << log.dump();
}

TEST(PackageWriter, RefusesTheSameEntryTwice)
{
    PackageWriter w;
    w.add(Html, "p1", 0, "a");
    // The names differ only in case and both use language 0, so they count as the same entry; add
    // accepts both, and build throws.
    w.add(Html, "P1", 0, "b");
    EXPECT_THROW((void)w.build(), kvq::Error);
}

} // namespace
