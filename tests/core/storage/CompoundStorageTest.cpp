/*
 * Tests how CompoundStorage reads real compound files. splitPath breaks backslash paths into
 * components, and openFile walks case-insensitively from the root storage through sub-storages to
 * a stream. The StorageStream it returns, findElement, openSubStorage and listElements are also
 * checked. The fixture writes a file with nested folders, a Cyrillic folder, an empty stream and
 * an empty folder, and records StorageFolder::liveCount. Each test can then check that every
 * folder object a walk makes is freed once the stream holding it is gone. Other tests cover paths
 * that cannot be opened, and create mode, which writes an empty compound file but refuses a file
 * another storage holds.
 */
#include "core/storage/CompoundStorage.h"

#include "support/CompoundFileSupport.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gsf/gsf-infile.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

using namespace kvq;
using namespace Qt::StringLiterals;
using kvq::test::CompoundElement;
using kvq::test::patternBytes;

// ---------------------------------------------------------------------------------------------
// splitPath

struct SplitCase {
    // Used by PrintTo and the name generator below, so each label must be unique and made of
    // letters, digits and underscores, as gtest requires of parameter names.
    const char* label;
    QString path;
    QStringList components;
};

// gtest calls this to print a parameter in failure output; printing only the label keeps the
// QString fields out of it.
void PrintTo(const SplitCase& row, std::ostream* os)
{
    *os << row.label;
}

class SplitPathTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTest, SplitsAtBackslashesOnly)
{
    // The stale entry makes each case prove that splitPath replaces the list rather than appending
    // to it: the "empty" case expects {}, which a kept entry would break.
    StoragePath components{QStringLiteral("left over from before")};
    splitPath(GetParam().path, components);
    EXPECT_EQ(components, GetParam().components);
}

// Empty components from leading, trailing or doubled backslashes are dropped, e.g. "\\a\\b" gives
// {a, b}. A forward slash or a blank stays inside its component, and an empty or backslash-only
// path gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTest,
    testing::Values(SplitCase{"bare_name", u"settings.ini"_s, {u"settings.ini"_s}},
                    SplitCase{"two_folders", u"a\\b\\c.txt"_s, {u"a"_s, u"b"_s, u"c.txt"_s}},
                    SplitCase{"leading_backslash", u"\\a\\b"_s, {u"a"_s, u"b"_s}},
                    SplitCase{"trailing_backslash", u"a\\b\\"_s, {u"a"_s, u"b"_s}},
                    SplitCase{"doubled_backslash", u"a\\\\b"_s, {u"a"_s, u"b"_s}},
                    SplitCase{"empty", QString(), {}}, SplitCase{"backslashes_only", u"\\\\\\"_s, {}},
                    SplitCase{"slash_is_a_character", u"a/b\\c"_s, {u"a/b"_s, u"c"_s}},
                    SplitCase{"blanks_are_kept", u" a \\ b"_s, {u" a "_s, u" b"_s}},
                    SplitCase{"cyrillic", u"Папка\\Файл.txt"_s, {u"Папка"_s, u"Файл.txt"_s}},
                    SplitCase{"single_character", u"x"_s, {u"x"_s}}),
    [](const testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.label); });

// ---------------------------------------------------------------------------------------------
// The folder walk on a real compound file

const QByteArray SettingsBytes = "[Type]\r\nProektType=Ebook\r\n";
const QByteArray DeepBytes = patternBytes(70000, 1); // big blocks
const QByteArray NoteBytes = patternBytes(3000, 2);  // small blocks
const QByteArray CyrillicBytes = patternBytes(5000, 3);

class StorageFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(u"storage.kvq"_s);
        // Hollow is written with no content and the flag set; OpenFileTest treats it as an empty
        // folder.
        ASSERT_NO_FATAL_FAILURE(test::writeCompoundFile(m_path, {
                                                                    {u"settings.ini"_s, SettingsBytes},
                                                                    {u"Outer\\Inner\\deep.bin"_s, DeepBytes},
                                                                    {u"Outer\\note.txt"_s, NoteBytes},
                                                                    {u"Папка\\Файл.txt"_s, CyrillicBytes},
                                                                    {u"empty.bin"_s, {}},
                                                                    {u"Hollow"_s, {}, true},
                                                                }));
        // Tests compare against this baseline rather than zero, so folder objects that exist
        // before the test do not count as leaks.
        m_foldersBefore = StorageFolder::liveCount();
    }

    void TearDown() override
    {
        // Runs after every test, including those that returned early, so any folder still alive
        // from the test's walks shows up here.
        EXPECT_EQ(StorageFolder::liveCount(), m_foldersBefore) << "a folder outlived its use";
    }

    // Reads in 4096-byte chunks until read returns 0 at the end or a negative count on error. An
    // error fails the expectation with the device's message, and the bytes read so far are
    // returned either way.
    static QByteArray readAll(StorageStream& file)
    {
        QByteArray bytes;
        char buffer[4096];
        for (;;) {
            const qint64 n = file.read(buffer, sizeof buffer);
            if (n <= 0) {
                EXPECT_EQ(n, 0) << file.errorString().toStdString();
                return bytes;
            }
            bytes.append(buffer, n);
        }
    }

    QTemporaryDir m_dir;
    QString m_path;
    int m_foldersBefore = 0;
};

struct OpenCase {
    const char* label;
    QString path;
    std::optional<QByteArray> content; // none: openFile finds nothing
    QStringList folders;               // the chain the file object holds, innermost first
};

void PrintTo(const OpenCase& row, std::ostream* os)
{
    *os << row.label;
}

// Each case gets a fresh file and a fresh liveCount baseline from the fixture.
class OpenFileTest : public StorageFixture, public testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFileTest, FindsTheStreamAndHoldsItsFolders)
{
    const OpenCase& c = GetParam();
    CompoundStorage storage(m_path);
    // The file is valid, so a failure further down comes from the walk and not from opening the
    // storage.
    ASSERT_NE(storage.stg(), nullptr);
    std::unique_ptr<StorageStream> file = storage.openFile(c.path);
    // Cases without content expect a null stream, and no folder object may survive the walk that
    // failed.
    if (!c.content) {
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(StorageFolder::liveCount(), m_foldersBefore) << "a failed walk left folders behind";
        return;
    }
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->pos(), 0);
    EXPECT_EQ(file->size(), c.content->size());
    EXPECT_EQ(readAll(*file), *c.content);

    // Climbs from the stream's folder through parent() to the root, collecting names innermost
    // first; Outer\Inner\deep.bin gives {Inner, Outer}. The cast relies on every node below the
    // root being a StorageFolder.
    QStringList chain;
    const StorageNode* node = file->folder();
    while (node && node != &storage) {
        chain << node->name();
        node = static_cast<const StorageFolder*>(node)->parent();
    }
    EXPECT_EQ(chain, c.folders);
    // For a root stream the loop may stop on null as well as on the storage, so where the chain
    // ends is checked only when folders were walked.
    if (!c.folders.isEmpty()) {
        EXPECT_EQ(node, &storage) << "the chain must end at the root";
    }
    // Each folder in the chain is one live object held by the stream, so the count rises by the
    // chain length, e.g. 2 for a stream two folders deep.
    EXPECT_EQ(StorageFolder::liveCount(), m_foldersBefore + c.folders.size());

    file.reset();
    EXPECT_EQ(StorageFolder::liveCount(), m_foldersBefore) << "freeing the file frees its folders";
    // The root stays usable for a further open.
    std::unique_ptr<StorageStream> again = storage.openFile(u"settings.ini"_s);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(readAll(*again), SettingsBytes);
}

// Names match without regard to case, Cyrillic included, while the chain keeps the caller's
// spelling, such as oUTER and inner. A stream used as a folder, a missing part, a folder named as
// the file, an empty or backslash-only path and forward slashes all yield null.
INSTANTIATE_TEST_SUITE_P(
    Paths, OpenFileTest,
    testing::Values(
        OpenCase{"root_stream", u"settings.ini"_s, SettingsBytes, {}},
        OpenCase{"root_stream_in_capitals", u"SETTINGS.INI"_s, SettingsBytes, {}},
        OpenCase{"leading_trailing_doubled_backslashes",
                 u"\\Outer\\\\Inner\\deep.bin\\"_s,
                 DeepBytes,
                 {u"Inner"_s, u"Outer"_s}},
        OpenCase{"two_folders_deep", u"Outer\\Inner\\deep.bin"_s, DeepBytes, {u"Inner"_s, u"Outer"_s}},
        OpenCase{"folders_in_other_case_keep_callers_spelling",
                 u"oUTER\\inner\\DEEP.BIN"_s,
                 DeepBytes,
                 {u"inner"_s, u"oUTER"_s}},
        OpenCase{"one_folder_small_stream", u"Outer\\note.txt"_s, NoteBytes, {u"Outer"_s}},
        OpenCase{"cyrillic_in_other_case", u"пАПКА\\ФАЙЛ.TXT"_s, CyrillicBytes, {u"пАПКА"_s}},
        OpenCase{"empty_stream", u"empty.bin"_s, QByteArray(), {}},
        OpenCase{"stream_where_a_folder_is_expected", u"settings.ini\\x"_s, std::nullopt, {}},
        OpenCase{"stream_where_a_folder_is_expected_deeper", u"Outer\\note.txt\\x"_s, std::nullopt, {}},
        OpenCase{"missing_folder", u"Nowhere\\deep.bin"_s, std::nullopt, {}},
        OpenCase{"missing_inner_folder", u"Outer\\Nowhere\\deep.bin"_s, std::nullopt, {}},
        OpenCase{"missing_stream_two_deep", u"Outer\\Inner\\missing.bin"_s, std::nullopt, {}},
        OpenCase{"folder_is_not_a_stream", u"Outer\\Inner"_s, std::nullopt, {}},
        OpenCase{"empty_folder_is_not_a_stream", u"Hollow"_s, std::nullopt, {}},
        OpenCase{"empty_path", QString(), std::nullopt, {}},
        OpenCase{"backslashes_only", u"\\\\"_s, std::nullopt, {}},
        OpenCase{"slash_does_not_separate", u"Outer/Inner/deep.bin"_s, std::nullopt, {}}),
    [](const testing::TestParamInfo<OpenCase>& row) { return std::string(row.param.label); });

// openFolders opens the first n components of the path as folders and hands back the innermost.
// The stored names are spelled differently from the path, which checks that the caller's spelling
// is kept.
TEST_F(StorageFixture, OpenFoldersHandsBackTheInnermostOrNothing)
{
    CompoundStorage storage(m_path);
    const StoragePath path{u"outer"_s, u"INNER"_s, u"deep.bin"_s};
    std::unique_ptr<StorageFolder> deepest;

    // With a count of zero nothing is opened: the call succeeds and deepest stays null.
    ASSERT_TRUE(storage.openFolders(path, 0, deepest));
    EXPECT_EQ(deepest, nullptr);

    // Two components open outer and INNER; deepest holds INNER, which keeps its parent alive,
    // hence two live folders.
    ASSERT_TRUE(storage.openFolders(path, 2, deepest));
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->name(), u"INNER"_s);
    EXPECT_EQ(StorageFolder::liveCount(), m_foldersBefore + 2);

    // A failing walk frees what it made and also what `deepest` held before.
    EXPECT_FALSE(storage.openFolders({u"Outer"_s, u"Inner"_s, u"deep.bin"_s}, 3, deepest));
    EXPECT_EQ(deepest, nullptr);
    EXPECT_EQ(StorageFolder::liveCount(), m_foldersBefore);
}

// findElement looks only at the direct children of the storage it is given and matches names
// without regard to case. It reports the stored spelling, the type and, for streams, the size. A
// null storage gives false.
TEST_F(StorageFixture, FindElementReportsNameTypeAndSize)
{
    CompoundStorage storage(m_path);
    StorageElementStat stat;
    ASSERT_TRUE(findElement(storage.stg(), u"OUTER"_s, &stat));
    EXPECT_EQ(stat.name, u"Outer"_s);
    EXPECT_EQ(stat.type, StorageElementType::Storage);

    ASSERT_TRUE(findElement(storage.stg(), u"Settings.Ini"_s, &stat));
    EXPECT_EQ(stat.name, u"settings.ini"_s);
    EXPECT_EQ(stat.type, StorageElementType::Stream);
    EXPECT_EQ(stat.size, quint64(SettingsBytes.size()));

    // The stat argument may be left out when only existence matters.
    EXPECT_TRUE(findElement(storage.stg(), u"папка"_s));
    EXPECT_FALSE(findElement(storage.stg(), u"deep.bin"_s)) << "only direct elements count";
    EXPECT_FALSE(findElement(nullptr, u"settings.ini"_s));
}

// The second call passes current.get() as the parent while current also receives the child. It
// checks that this aliasing works: the parent must still be usable while the child is being found
// in it.
TEST_F(StorageFixture, OpenSubStorageMayWriteOverTheStorageItWalksFrom)
{
    CompoundStorage storage(m_path);
    GsfInfileRef current;
    ASSERT_TRUE(openSubStorage(u"outer"_s, storage.stg(), current));
    ASSERT_TRUE(openSubStorage(u"inner"_s, current.get(), current)); // the walk's own pattern
    ASSERT_NE(current, nullptr);
    // Inner holds only deep.bin, so it has exactly one child.
    EXPECT_EQ(gsf_infile_num_children(current.get()), 1);
    EXPECT_FALSE(openSubStorage(u"deep.bin"_s, current.get(), current)) << "a stream is no folder";
    // A failed open clears the output instead of leaving the previous storage in it.
    EXPECT_EQ(current, nullptr);
    EXPECT_FALSE(openSubStorage(u"Outer"_s, nullptr, current));
}

TEST_F(StorageFixture, StreamIsASeekableReadOnlyDevice)
{
    CompoundStorage storage(m_path);
    std::unique_ptr<StorageStream> file = storage.openFile(u"Outer\\Inner\\deep.bin"_s);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->isSequential());
    EXPECT_TRUE(file->isReadable());
    EXPECT_FALSE(file->isWritable());
    // QIODevice returns -1 for a write to a device not opened for writing.
    EXPECT_EQ(file->write("x", 1), -1);

    // Across a block boundary, from the middle, and past the end.
    ASSERT_TRUE(file->seek(511));
    EXPECT_EQ(file->read(3), DeepBytes.mid(511, 3));
    ASSERT_TRUE(file->seek(DeepBytes.size() - 10));
    // Asking for 100 bytes with 10 left returns just those 10.
    EXPECT_EQ(file->read(100), DeepBytes.right(10));
    EXPECT_TRUE(file->atEnd());
    EXPECT_EQ(file->read(100), QByteArray());
    // Seeking back to the start still works after the end has been reached.
    ASSERT_TRUE(file->seek(0));
    EXPECT_EQ(file->readAll(), DeepBytes);
}

// Only Outer's direct children are listed, so deep.bin inside Inner does not appear.
TEST_F(StorageFixture, EnumeratesElementsOfAFolder)
{
    CompoundStorage storage(m_path);
    GsfInfileRef outer;
    ASSERT_TRUE(openSubStorage(u"Outer"_s, storage.stg(), outer));
    std::vector<StorageElementStat> elements = listElements(outer.get());
    ASSERT_EQ(elements.size(), 2u);
    // listElements gives no order, so the list is sorted first. QString compares code units, and
    // 'I' comes before 'n', so Inner comes before note.txt.
    std::sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    EXPECT_EQ(elements[0].name, u"Inner"_s);
    EXPECT_EQ(elements[0].type, StorageElementType::Storage);
    EXPECT_EQ(elements[1].name, u"note.txt"_s);
    EXPECT_EQ(elements[1].type, StorageElementType::Stream);
    EXPECT_EQ(elements[1].size, quint64(NoteBytes.size()));
    // A null storage gives an empty list.
    EXPECT_TRUE(listElements(nullptr).empty());
}

// ---------------------------------------------------------------------------------------------
// Files that cannot be opened

TEST(StorageOpenTest, MissingFileDirectoryOrPipeLacksEveryStream)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(u"pipe.kvq"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0); // opening it must not block
    // The paths tried are a missing file, the temporary directory itself, the FIFO and the empty
    // string. Each must give a null storage whose name is still the path as given, and no stream.
    for (const QString& path : {dir.filePath(u"missing.kvq"_s), dir.path(), pipe, QString()}) {
        CompoundStorage storage(path);
        EXPECT_EQ(storage.stg(), nullptr) << path.toStdString();
        EXPECT_EQ(storage.name(), path);
        EXPECT_EQ(storage.openFile(u"settings.ini"_s), nullptr);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(u"missing.kvq"_s))) << "opening must not create";
}

TEST(StorageOpenTest, CreateModeWritesAnEmptyCompoundFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"new.kvq"_s);
    {
        // CreateExclusive makes a new compound file and keeps it held while this object lives.
        CompoundStorage created(path, StorageOpening::CreateExclusive);
        ASSERT_NE(created.stg(), nullptr);
        EXPECT_TRUE(listElements(created.stg()).empty());
        EXPECT_EQ(created.openFile(u"settings.ini"_s), nullptr);
        // Opening the same path while the creator is still alive must fail.
        CompoundStorage second(path);
        EXPECT_EQ(second.stg(), nullptr) << "the created file is held exclusively";
    }
    // The creator has been destroyed by the end of the scope, so the file it wrote can now be
    // opened and parsed.
    CompoundStorage reopened(path);
    EXPECT_NE(reopened.stg(), nullptr) << "the file written is a compound file";
}

TEST(StorageOpenTest, CreateModeReplacesAnExistingFileButNotOneHeldByAnother)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"storage.kvq"_s);
    ASSERT_NO_FATAL_FAILURE(test::writeCompoundFile(path, {{u"settings.ini"_s, SettingsBytes}}));
    // Snapshot of the bytes, so the test can show that the failed create below left the file
    // untouched.
    const QByteArray before = test::readFile(path);
    {
        CompoundStorage holder(path);
        // The holder still has the file open, so the create fails.
        CompoundStorage creator(path, StorageOpening::CreateExclusive);
        EXPECT_EQ(creator.stg(), nullptr);
        EXPECT_EQ(test::readFile(path), before) << "a held file must not be emptied";
    }
    // With the holder gone, create mode succeeds and replaces the old content, so settings.ini no
    // longer exists.
    CompoundStorage creator(path, StorageOpening::CreateExclusive);
    ASSERT_NE(creator.stg(), nullptr);
    EXPECT_EQ(creator.openFile(u"settings.ini"_s), nullptr);
}

} // namespace
