/*
 * Checks the package stream against the in-memory package writer: the same entries, added to a
 * stream in three ways, must give the same bytes or the same error text, and the result must read
 * back with its edition id and entry count. It also checks fastCrc32 against zlib's crc32 over
 * many lengths and alignments, both whole and continued from a running value. Test bytes come from
 * a fixed linear congruential generator, so every run sees the same data.
 */
#include "core/package/PackageStream.h"

#include "core/package/FastCrc32.h"
#include "core/package/Package.h"
#include "core/package/PackageWriter.h"
#include "core/platform/Error.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using kvq::PackageStream;
using kvq::ResourceType;

QByteArray bytesOf(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        // A linear congruential step. Only the top byte of each state is kept, since the low bits
        // of such a generator repeat with short periods.
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

std::uint32_t zlibCrc32(QByteArrayView bytes)
{
    return std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), z_size_t(bytes.size())));
}

// Every length around the folding's steps (16 and 64 bytes), at every alignment that matters.
TEST(FastCrc32Test, EqualsZlibsCrc32)
{
    // One megabyte plus 200 bytes, so the largest piece, (1 << 20) + 5 bytes, still fits at the
    // largest offset, 13.
    const QByteArray data = bytesOf((1 << 20) + 200, 7);
    for (const qsizetype size :
         {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 1000, 4099, (1 << 20) + 5}) {
        for (const qsizetype offset : {0, 1, 7, 13}) {
            const QByteArrayView piece(data.constData() + offset, size);
            EXPECT_EQ(kvq::fastCrc32(piece), zlibCrc32(piece)) << size << " bytes at " << offset;
        }
    }
    // Continued from a running value, as the builder reads a file piece by piece.
    const QByteArrayView whole(data.constData(), 300000);
    // The first 100001 bytes, then the remaining 199999 with the first result passed as the
    // running value, must equal one pass over all 300000.
    EXPECT_EQ(kvq::fastCrc32(whole.sliced(100001), kvq::fastCrc32(whole.first(100001))), zlibCrc32(whole));
}

struct Entry {
    ResourceType type;
    QString name;
    std::uint16_t language;
    QByteArray bytes;
};

struct LayoutCase {
    const char* label;
    QString editionId;
    QList<Entry> entries;
};

void PrintTo(const LayoutCase& row, std::ostream* os)
{
    *os << row.label;
}

// What the in-memory writer makes of the entries, or its error.
QString written(const LayoutCase& row, QByteArray& out)
{
    // Returns an empty string on success, and the writer's error text otherwise.
    try {
        kvq::PackageWriter writer;
        writer.setEditionId(row.editionId);
        for (const Entry& e : row.entries)
            writer.add(e.type, e.name, e.language, e.bytes);
        out = writer.build();
    } catch (const kvq::Error& e) {
        return e.text();
    }
    return {};
}

// What the stream makes of them: entries in turn from memory, from a file as the builder adds pages,
// and written into the device by a writer that puts its first bytes last, as a container writes its
// header once its tables are known.
QString streamed(const LayoutCase& row, QByteArray& out)
{
    // Holds the files for entries added by path; it is removed when streamed returns.
    QTemporaryDir dir;
    QBuffer buffer(&out);
    buffer.open(QIODevice::ReadWrite);
    try {
        PackageStream package(buffer);
        // Entries take turns by index: 0, 3 and so on from memory, 1, 4 and so on from a file, and
        // 2, 5 and so on through a writer callback. In the pages case this sends the 3 MiB picture
        // at index 1 through a file.
        for (qsizetype i = 0; i < row.entries.size(); ++i) {
            const Entry& e = row.entries[i];
            if (i % 3 == 0) {
                package.add(e.type, e.name, e.language, e.bytes);
                continue;
            }
            if (i % 3 == 2) {
                qint64 told = 0;
                package.addWritten(
                    e.type, e.name, e.language,
                    [&](QIODevice& device, qint64 origin) {
                        // Writes placeholders for up to four head bytes, then the rest, then seeks
                        // back to origin and writes the real head. For an entry shorter than four
                        // bytes, the head is the whole entry and the rest is empty.
                        const qsizetype head = std::min<qsizetype>(4, e.bytes.size());
                        device.write(QByteArray(head, 'h'));
                        device.write(e.bytes.sliced(head));
                        device.seek(origin);
                        device.write(e.bytes.first(head));
                    },
                    [&](qint64 n) { told += n; });
                // The progress reports, summed, must equal the entry's size.
                EXPECT_EQ(told, e.bytes.size());
                continue;
            }
            const QString path = dir.filePath(QString::number(i));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(e.bytes);
            file.close();
            qint64 told = 0;
            package.addFile(e.type, e.name, e.language, path, [&](qint64 n) { told += n; });
            EXPECT_EQ(told, e.bytes.size());
        }
        package.finish(row.editionId);
    } catch (const kvq::Error& e) {
        return e.text();
    }
    return {};
}

class PackageLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(PackageLayout, FromFilesByteForByteAsFromMemory)
{
    QByteArray expected;
    QByteArray actual;
    const QString expectedError = written(GetParam(), expected);
    const QString actualError = streamed(GetParam(), actual);
    // Compared as std::string so that a mismatch prints both texts.
    EXPECT_EQ(actualError.toStdString(), expectedError.toStdString());
    if (expectedError.isEmpty()) {
        // A failure here prints no bytes, since the packages run to megabytes.
        EXPECT_TRUE(actual == expected);
        const kvq::Package package = kvq::Package::fromBytes(actual, QStringLiteral("streamed"));
        EXPECT_EQ(package.editionId(), GetParam().editionId);
        EXPECT_EQ(package.entries().size(), GetParam().entries.size());
    }
}

const ResourceType Html = ResourceType::number(kvq::RT_HTML);
const ResourceType Data = ResourceType::named(QStringLiteral("data"));

// Every case goes through both paths, and the outcomes must match whether they fail or succeed.
// The pages case mixes numbered and named types, two names that differ only in case under
// different languages, and an empty entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackageLayout,
    testing::Values(
        LayoutCase{"no_entries", "kvq-empty", {}},
        LayoutCase{"pages_pictures_and_named_types",
                   "chaynaya-knizhka-0a1b2c",
                   {{Html, "p1", 0, "<html>Привет</html>"},
                    {Html, "IM000", 0, bytesOf(3 << 20, 1)}, // larger than a read piece
                    {Data, "Storage", 0, bytesOf(70, 2)},
                    {Data, "STORAGE", 1049, bytesOf(1, 3)},
                    {ResourceType::named("Картинки"), "кадр", 7, {}}}},
        LayoutCase{"same_entry_twice", "kvq-twice", {{Html, "P1", 0, "a"}, {Html, "p1", 0, "b"}}},
        LayoutCase{"empty_name", "kvq-empty-name", {{Html, "", 0, "a"}}},
        LayoutCase{"name_too_long", "kvq-long", {{Html, QString(256, u'x'), 0, "a"}, {Html, "p2", 0, "b"}}},
        LayoutCase{"edition_id_not_ascii", "книга", {{Html, "P1", 0, "a"}}}),
    [](const auto& row) { return std::string(row.param.label); });

} // namespace
