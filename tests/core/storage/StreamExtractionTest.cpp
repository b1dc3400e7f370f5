/*
 * Tests extractStream, which copies one named stream out of a compound storage into a target file
 * and returns whether it found the stream. The fixture builds a storage with a stream of several
 * megabytes, a small one and an empty one. Tests check the copied bytes and the case-insensitive
 * name match. They check that a missing stream, a missing storage or a held storage returns false
 * without creating a file. They also check that create, write and read failures raise Error and
 * leave the storage free.
 */
#include "core/storage/StreamExtraction.h"

#include "core/platform/Error.h"
#include "core/storage/CompoundStorage.h"
#include "support/CompoundFileSupport.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kvq;
using namespace Qt::StringLiterals;

// Larger than the copy's chunk, and not a multiple of it or of a block.
const QByteArray WordBytes = test::patternBytes((5 << 20) / 2 + 123, 21);
const QByteArray PhotoBytes = test::patternBytes(3000, 22);

class ExtractionTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_storage = m_dir.filePath(u"storage.kvq"_s);
        ASSERT_NO_FATAL_FAILURE(test::writeCompoundFile(
            m_storage, {{u"Word.doc"_s, WordBytes}, {u"author.jpg"_s, PhotoBytes}, {u"empty.ini"_s, {}}}));
    }

    QString target(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_storage;
};

TEST_F(ExtractionTest, CopiesWholeStreamsOneAfterAnother)
{
    // The create phase's pattern: each extraction opens and frees the storage before the next.
    ASSERT_TRUE(extractStream(m_storage, u"word.DOC"_s, target(u"word.doc"_s)));
    ASSERT_TRUE(extractStream(m_storage, u"author.jpg"_s, target(u"author.jpg"_s)));
    // EXPECT_TRUE on the comparison keeps a failure from printing both 2.6 MB arrays, as EXPECT_EQ
    // would.
    EXPECT_TRUE(test::readFile(target(u"word.doc"_s)) == WordBytes);
    EXPECT_EQ(test::readFile(target(u"author.jpg"_s)), PhotoBytes);
    // A fresh exclusive opener succeeds only if no extraction still holds the storage.
    EXPECT_NE(CompoundStorage(m_storage).stg(), nullptr) << "the storage was left held";
}

TEST_F(ExtractionTest, EmptyStreamWritesAnEmptyFile)
{
    ASSERT_TRUE(extractStream(m_storage, u"empty.ini"_s, target(u"empty.ini"_s)));
    EXPECT_TRUE(QFile::exists(target(u"empty.ini"_s)));
    EXPECT_EQ(QFile(target(u"empty.ini"_s)).size(), 0);
}

TEST_F(ExtractionTest, ReplacesAnExistingTarget)
{
    // The 10000-byte target is longer than the 3000-byte stream, so the equality below fails if
    // extraction writes over it without truncating and leaves the trailing 7000 'x' bytes.
    ASSERT_NO_FATAL_FAILURE(test::writeFile(target(u"author.jpg"_s), QByteArray(10000, 'x')));
    ASSERT_TRUE(extractStream(m_storage, u"author.jpg"_s, target(u"author.jpg"_s)));
    EXPECT_EQ(test::readFile(target(u"author.jpg"_s)), PhotoBytes);
}

TEST_F(ExtractionTest, MissingStreamOrStorageWritesNothing)
{
    // Three refusals follow: an absent stream, an absent storage file and an empty stream name;
    // the listing check shows none of them created its target.
    EXPECT_FALSE(extractStream(m_storage, u"Excel.xls"_s, target(u"excel.xls"_s)));
    EXPECT_FALSE(extractStream(target(u"nothing.kvq"_s), u"author.jpg"_s, target(u"a.jpg"_s)));
    EXPECT_FALSE(extractStream(m_storage, QString(), target(u"b.jpg"_s)));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{u"storage.kvq"_s});
}

TEST_F(ExtractionTest, HeldStorageCountsAsLackingTheStream)
{
    CompoundStorage holder(m_storage);
    // The holder keeps the storage exclusively, so extraction is refused the file and returns
    // false as for a missing stream, without raising.
    EXPECT_FALSE(extractStream(m_storage, u"author.jpg"_s, target(u"author.jpg"_s)));
    EXPECT_FALSE(QFile::exists(target(u"author.jpg"_s)));
}

TEST_F(ExtractionTest, TargetThatCannotBeCreatedRaisesTheSystemMessage)
{
    // The parent folder does not exist, so creating the target fails; the message quotes the full
    // path in native separators.
    const QString where = target(u"no such folder/author.jpg"_s);
    try {
        extractStream(m_storage, u"author.jpg"_s, where);
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(error.text(), u"Cannot create file "_s + QDir::toNativeSeparators(where));
    }
    EXPECT_NE(CompoundStorage(m_storage).stg(), nullptr) << "the storage was left held";
}

TEST_F(ExtractionTest, TargetThatCannotBeWrittenRaisesAndIsNotRemovedWhenNoFile)
{
    // A device that refuses every write, reached through a link so that nothing else could be hit.
    const QString full = target(u"full"_s);
    ASSERT_TRUE(QFile::link(u"/dev/full"_s, full));
    try {
        extractStream(m_storage, u"author.jpg"_s, full);
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(error.text(), u"Не удалось записать файл "_s + QDir::toNativeSeparators(full) +
                                    u": на диске не хватает места"_s);
    }
    // The write failure raises, but the cleanup of a failed target must spare one that is not a
    // regular file, so the link to the device survives.
    EXPECT_TRUE(QFileInfo(full).isSymLink()) << "the target was removed although it is no file";
}

TEST_F(ExtractionTest, ShortStreamRaisesAndLeavesNoTarget)
{
    // Cut the stream's chain after its second block: its size promises more than the file holds.
    QByteArray bytes = test::readFile(m_storage);
    const test::CompoundLayout layout(bytes);
    // chain lists the stream's blocks in order, so chain.at(1) is its second block; rewriting that
    // block's FAT entry ends the chain there while the directory keeps the full size.
    const auto chain = layout.chain(layout.entry(u"Word.doc"_s));
    test::putU32(bytes, layout.fatEntryOffset(chain.at(1)), 0xFFFFFFFE);
    ASSERT_NO_FATAL_FAILURE(test::writeFile(m_storage, bytes));

    // One target exists beforehand and one does not; after the failed read neither may remain, so
    // the earlier copy is lost rather than kept.
    for (const QString& name : {u"word.doc"_s, u"fresh.doc"_s}) {
        if (name == u"word.doc"_s) {
            ASSERT_NO_FATAL_FAILURE(test::writeFile(target(name), "an earlier copy, replaced as always"));
        }
        try {
            extractStream(m_storage, u"Word.doc"_s, target(name));
            // ADD_FAILURE, unlike FAIL, does not return from the test, so the loop still reaches
            // the second target.
            ADD_FAILURE() << "no error raised";
        } catch (const Error& error) {
            EXPECT_EQ(error.text(), u"Не удалось прочитать «Word.doc» из хранилища книги: оно повреждено"_s);
        }
        EXPECT_FALSE(QFile::exists(target(name))) << "a half-written target was left";
    }
    EXPECT_TRUE(extractStream(m_storage, u"author.jpg"_s, target(u"author.jpg"_s))) << "storage left held";
}

} // namespace
