#include "core/storage/Workspace.h"

#include "core/platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kvq;
using namespace Qt::StringLiterals;

struct FolderPathCase {
    const char* label;
    QString path; // relative to a fresh folder; "<root>" stands for it
    bool result;
    QStringList existAfter;
};

void PrintTo(const FolderPathCase& row, std::ostream* os)
{
    *os << row.label;
}

class CreateFolderPathTest : public testing::TestWithParam<FolderPathCase> {};

TEST_P(CreateFolderPathTest, CreatesEveryMissingLevel)
{
    const FolderPathCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"have/this"_s));
    ASSERT_TRUE(QFile(dir.filePath(u"plain.txt"_s)).open(QIODevice::WriteOnly));
    QString path = c.path;
    path.replace(u"<root>"_s, dir.path());

    EXPECT_EQ(createFolderPath(path), c.result);
    for (const QString& folder : c.existAfter)
        EXPECT_TRUE(QFileInfo(dir.filePath(folder)).isDir()) << folder.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CreateFolderPathTest,
    testing::Values(
        FolderPathCase{"three_new_levels", u"<root>/a/b/c"_s, true, {u"a"_s, u"a/b"_s, u"a/b/c"_s}},
        FolderPathCase{"trailing_separator", u"<root>/a/b/"_s, true, {u"a/b"_s}},
        FolderPathCase{"existing_levels_kept", u"<root>/have/this/new"_s, true, {u"have/this/new"_s}},
        FolderPathCase{"existing_folder", u"<root>/have"_s, true, {u"have"_s}},
        FolderPathCase{"doubled_separator", u"<root>/x//y"_s, true, {u"x/y"_s}},
        FolderPathCase{"empty", QString(), false, {}}, FolderPathCase{"separator_only", u"/"_s, false, {}}),
    [](const testing::TestParamInfo<FolderPathCase>& row) { return std::string(row.param.label); });

TEST(CreateFolderPathFailureTest, FileInTheWayFailsAndKeepsEarlierLevels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"made"_s));
    ASSERT_TRUE(QFile(dir.filePath(u"made/plain.txt"_s)).open(QIODevice::WriteOnly));
    EXPECT_FALSE(createFolderPath(dir.filePath(u"new/../made/plain.txt/below"_s)));
    EXPECT_TRUE(QFileInfo(dir.filePath(u"new"_s)).isDir());
    EXPECT_FALSE(createFolderPath(dir.filePath(u"made/plain.txt"_s)));
}

TEST(WorkspaceNameTest, NumberFollowedByTemp)
{
    EXPECT_EQ(workspaceFolderName(0), u"0temp"_s);
    EXPECT_EQ(workspaceFolderName(1234), u"1234temp"_s);
    EXPECT_EQ(workspaceFolderName(WorkspaceNumberCount - 1), u"3998temp"_s);
    EXPECT_EQ(workspacePath(u"/home/r/.local/share/kavquill"_s, 7), u"/home/r/.local/share/kavquill/7temp"_s);
}

TEST(WorkspaceMakeTest, StaysInRangeAndSkipsNamesThatAreTaken)
{
    QTemporaryDir dir;
    QRandomGenerator probe(42);
    const WorkspaceFolder first = makeWorkspaceFolder(probe, dir.path());
    EXPECT_GE(first.number, 0);
    EXPECT_LT(first.number, WorkspaceNumberCount);
    EXPECT_TRUE(QFileInfo(workspacePath(dir.path(), first.number)).isDir());
    EXPECT_TRUE(first.lock.isLocked());

    // The same generator state meets the folder it made last time, and must move on.
    QRandomGenerator again(42);
    const WorkspaceFolder second = makeWorkspaceFolder(again, dir.path());
    EXPECT_NE(second.number, first.number);

    // A file or a dangling link of the drawn name is in the way as much as a folder.
    for (const quint32 seed : {7u, 8u}) {
        const int drawn = int(QRandomGenerator(seed).bounded(WorkspaceNumberCount));
        const QString path = workspacePath(dir.path(), drawn);
        if (seed == 7)
            ASSERT_TRUE(QFile::link(dir.filePath(u"nowhere"_s), path));
        else
            ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
        QRandomGenerator generator(seed);
        EXPECT_NE(makeWorkspaceFolder(generator, dir.path()).number, drawn);
    }
}

TEST(WorkspaceMakeTest, FindsTheLastFreeNumberAndFailsWhenNoneIsLeft)
{
    QTemporaryDir dir;
    QDir base(dir.path());
    for (int n = 0; n < WorkspaceNumberCount; ++n) {
        if (n != 2718) {
            ASSERT_TRUE(base.mkdir(workspaceFolderName(n)));
        }
    }
    QRandomGenerator generator(7);
    EXPECT_EQ(makeWorkspaceFolder(generator, dir.path()).number, 2718);
    EXPECT_THROW(makeWorkspaceFolder(generator, dir.path()), Error);
}

// What runs left behind goes at the next start; a folder a live run holds, and anything that is not a
// working folder, stays.
TEST(AbandonedWorkspacesTest, RemovesOnlyFoldersNoLiveRunHolds)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    ASSERT_TRUE(QFile(outside.filePath(u"keep.txt"_s)).open(QIODevice::WriteOnly));
    QRandomGenerator generator(3);
    const WorkspaceFolder live = makeWorkspaceFolder(generator, dir.path());
    const QString livePath = workspacePath(dir.path(), live.number);
    ASSERT_TRUE(QFile(livePath + u"/storage.kvq"_s).open(QIODevice::WriteOnly));

    // Left by a run that ended without its close phase: its lock went with it.
    const QString abandoned = [&] {
        const WorkspaceFolder ended = makeWorkspaceFolder(generator, dir.path());
        return workspacePath(dir.path(), ended.number);
    }();
    ASSERT_TRUE(QFile(abandoned + u"/storage.kvq"_s).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(abandoned + u"/word.doc"_s).open(QIODevice::WriteOnly));
    // ...and one an older version left read-only.
    const QString readOnly = dir.filePath(u"17temp"_s);
    ASSERT_TRUE(QDir().mkdir(readOnly));
    ASSERT_TRUE(QFile(readOnly + u"/author.jpg"_s).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    // Not working folders: another name, a file with a working folder's name, a link to elsewhere.
    ASSERT_TRUE(QDir().mkdir(dir.filePath(u"attachments"_s)));
    ASSERT_TRUE(QFile(dir.filePath(u"5temp"_s)).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath(u"6temp"_s)));

    const QStringList removed = removeAbandonedWorkspaces(dir.path());

    EXPECT_EQ(removed.size(), 2) << removed.join(u' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_FALSE(QFileInfo::exists(readOnly));
    EXPECT_TRUE(QFileInfo::exists(livePath + u"/storage.kvq"_s));
    EXPECT_TRUE(QFileInfo(dir.filePath(u"attachments"_s)).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath(u"5temp"_s)).isFile());
    EXPECT_TRUE(QFileInfo(dir.filePath(u"6temp"_s)).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(u"keep.txt"_s)));
}

} // namespace

namespace {

// The close phase's folder steps: an empty folder goes; one that still holds files stays, and its
// owner can still delete it afterwards (it is not left read-only).
TEST(RemoveWorkspaceFolderTest, RemovesAnEmptyFolderAndLeavesAFullOneWritable)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(u"1temp"_s);
    const QString full = dir.filePath(u"2temp"_s);
    ASSERT_TRUE(QDir().mkdir(empty));
    ASSERT_TRUE(QDir().mkdir(full));
    ASSERT_TRUE(QFile(full + u"/storage.kvq"_s).open(QIODevice::WriteOnly));

    EXPECT_TRUE(kvq::removeWorkspaceFolder(empty));
    EXPECT_FALSE(QFileInfo::exists(empty));

    EXPECT_FALSE(kvq::removeWorkspaceFolder(full));
    ASSERT_TRUE(QFileInfo::exists(full));
    EXPECT_TRUE(QFileInfo(full).permissions() & QFileDevice::WriteOwner);
    EXPECT_TRUE(QDir(full).removeRecursively());
}

} // namespace
