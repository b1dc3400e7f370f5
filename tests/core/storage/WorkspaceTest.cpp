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

TEST(WorkspaceDrawTest, StaysInRangeAndSkipsFoldersThatExist)
{
    QTemporaryDir dir;
    QRandomGenerator probe(42);
    const int first = drawWorkspaceNumber(probe, dir.path());
    EXPECT_GE(first, 0);
    EXPECT_LT(first, WorkspaceNumberCount);

    // The same generator state meets the folder it drew last time, and must move on.
    ASSERT_TRUE(QDir(dir.path()).mkdir(workspaceFolderName(first)));
    QRandomGenerator again(42);
    const int second = drawWorkspaceNumber(again, dir.path());
    EXPECT_NE(second, first);
    EXPECT_FALSE(QFileInfo::exists(workspacePath(dir.path(), second)));

    // A file of that name is in the way as much as a folder.
    ASSERT_TRUE(QFile(workspacePath(dir.path(), second)).open(QIODevice::WriteOnly));
    QRandomGenerator third(42);
    const int next = drawWorkspaceNumber(third, dir.path());
    EXPECT_NE(next, first);
    EXPECT_NE(next, second);
}

TEST(WorkspaceDrawTest, FindsTheLastFreeNumberAndFailsWhenNoneIsLeft)
{
    QTemporaryDir dir;
    QDir base(dir.path());
    for (int n = 0; n < WorkspaceNumberCount; ++n) {
        if (n != 2718) {
            ASSERT_TRUE(base.mkdir(workspaceFolderName(n)));
        }
    }
    QRandomGenerator generator(7);
    EXPECT_EQ(drawWorkspaceNumber(generator, dir.path()), 2718);
    ASSERT_TRUE(base.mkdir(workspaceFolderName(2718)));
    EXPECT_THROW(drawWorkspaceNumber(generator, dir.path()), Error);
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
