/*
 * Checks setFileAttributes, which takes a set of FileAttribute bits and applies them to the Qt
 * permissions of a file or folder. Each row clears all write bits, grants the row's start
 * permissions, applies the bits and checks that ReadOnly alone decides write access. When ReadOnly
 * is set, owner, group and others all lose write; when it is absent, the owner can write, and read
 * and execute bits stay as they were.
 */
#include "core/platform/FileAttributes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kvq::platform;
using namespace Qt::StringLiterals;

constexpr QFileDevice::Permissions AnyWrite =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

struct AttributeCase {
    const char* label;
    bool folder;
    QFileDevice::Permissions start;
    quint32 attributes;
    // Whether owner write is expected after the call.
    bool ownerCanWrite;
};

void PrintTo(const AttributeCase& row, std::ostream* os)
{
    *os << row.label;
}

class FileAttributesTest : public testing::TestWithParam<AttributeCase> {};

TEST_P(FileAttributesTest, OnlyTheReadOnlyBitCounts)
{
    const AttributeCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"item"_s);
    // A file is created by opening it for writing; the temporary QFile closes it at once.
    if (c.folder)
        ASSERT_TRUE(QDir().mkdir(path));
    else
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    // The current permissions without any write bit, the part that must survive the call
    // unchanged.
    const QFileDevice::Permissions other = QFile(path).permissions() & ~AnyWrite;
    ASSERT_TRUE(QFile::setPermissions(path, other | c.start));

    setFileAttributes(path, c.attributes);

    const QFileDevice::Permissions after = QFile(path).permissions();
    EXPECT_EQ(bool(after & QFileDevice::WriteOwner), c.ownerCanWrite);
    if (!c.ownerCanWrite) {
        EXPECT_FALSE(after & AnyWrite) << "read-only leaves nobody write permission";
    }
    EXPECT_EQ(after & ~AnyWrite, other) << "read and execute permissions are not touched";
    QFile::setPermissions(path, after | QFileDevice::WriteOwner); // so the folder can be cleaned up
}

// Hidden, System and Archive alone keep or restore owner write; the ReadOnly and WorkspaceOnClose
// rows expect no write at all.
INSTANTIATE_TEST_SUITE_P(
    Attributes, FileAttributesTest,
    testing::Values(
        AttributeCase{"hidden_file_stays_writable", false, QFileDevice::WriteOwner, FileAttribute::Hidden,
                      true},
        AttributeCase{"system_file_stays_writable", false, QFileDevice::WriteOwner, FileAttribute::System,
                      true},
        AttributeCase{"read_only_file", false, AnyWrite, FileAttribute::ReadOnly, false},
        AttributeCase{"read_only_with_others", false, QFileDevice::WriteOwner,
                      FileAttribute::ReadOnly | FileAttribute::Hidden | FileAttribute::Archive, false},
        AttributeCase{"clearing_read_only_gives_write_back", false, QFileDevice::Permissions(),
                      FileAttribute::Archive, true},
        AttributeCase{"workspace_on_close", true, QFileDevice::WriteOwner, FileAttribute::WorkspaceOnClose,
                      false},
        AttributeCase{"hidden_folder", true, QFileDevice::Permissions(), FileAttribute::Hidden, true}),
    [](const testing::TestParamInfo<AttributeCase>& row) { return std::string(row.param.label); });

TEST(FileAttributesMissingTest, MissingPathIsLeftAlone)
{
    QTemporaryDir dir;
    // Setting ReadOnly on a path that does not exist must not create it.
    setFileAttributes(dir.filePath(u"missing"_s), FileAttribute::ReadOnly);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"missing"_s)));
}

TEST(FileAttributesMissingTest, ReadOnlyFolderCanStillBeRemovedOnceEmpty)
{
    // The close phase marks the working folder with every bit, then removes it.
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"17temp"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    setFileAttributes(folder, FileAttribute::WorkspaceOnClose);
    // Removing a directory needs write permission on its parent, not on the directory itself, so a
    // folder left read-only can still be removed once it is empty.
    EXPECT_TRUE(QDir().rmdir(folder));
}

} // namespace
