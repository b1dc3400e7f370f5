#include "ShellLocator.h"

#include "core/platform/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kvq::builder::findShell;

// A folder laid out as the builder meets it: the builder's own folder is "bin/builder".
class ShellLocatorTest : public testing::Test {
protected:
    QTemporaryDir root;
    QString builderFolder = root.filePath("bin/builder");

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(builderFolder)); }

    QString place(const QString& relative, bool executable = true)
    {
        const QString path = QDir::cleanPath(root.filePath(relative));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        file.setPermissions(permissions);
        return path;
    }

    QString error(const QString& requested)
    {
        try {
            findShell(requested, builderFolder);
        } catch (const kvq::Error& e) {
            return e.text();
        }
        return {};
    }
};

TEST_F(ShellLocatorTest, InstalledBesideTheBuilder)
{
    const QString beside = place("bin/builder/kavquill");
    place("bin/src/kavquill");
    EXPECT_EQ(findShell({}, builderFolder), beside);
}

TEST_F(ShellLocatorTest, BuildTreeSourceFolderBesideTheBuilderFolder)
{
    const QString built = place("bin/src/kavquill");
    EXPECT_EQ(findShell({}, builderFolder), built);
}

TEST_F(ShellLocatorTest, AskedForByPathWinsOverTheOthers)
{
    place("bin/builder/kavquill");
    const QString asked = place("elsewhere/my-shell");
    EXPECT_EQ(findShell(asked, builderFolder), asked);
}

TEST_F(ShellLocatorTest, AskedForPathThatHoldsNoProgramIsAnErrorEvenWithOneBeside)
{
    place("bin/builder/kavquill");
    const QString notAProgram = place("elsewhere/kavquill", false);
    EXPECT_EQ(error(notAProgram), QStringLiteral("--shell %1: no shell program there").arg(notAProgram));
    EXPECT_EQ(error(root.filePath("missing")),
              QStringLiteral("--shell %1: no shell program there").arg(root.filePath("missing")));
}

TEST_F(ShellLocatorTest, NothingFoundNamesEveryPlaceLookedAt)
{
    place("bin/builder/kavquill", false);             // a file, but not a program
    QDir().mkpath(root.filePath("bin/src/kavquill")); // a folder of that name
    const QString beside = QDir::cleanPath(root.filePath("bin/builder/kavquill"));
    const QString built = QDir::cleanPath(root.filePath("bin/src/kavquill"));
    EXPECT_EQ(error({}), QStringLiteral("cannot find the shell program kavquill (looked at %1, %2); give it "
                                        "with --shell PATH")
                             .arg(beside, built));
}

} // namespace
