/*
 * Checks findShell and findPlayer, which locate the shell program and the video player folder for
 * the builder. The fixture makes a temporary root with the builder's folder at bin/builder. Its
 * place() helper lays out a file, executable or not, and error() returns findShell's error text.
 * The shell tests fix the search order: a path asked for wins and is never passed over, then
 * bin/builder/kavquill, then bin/src/kavquill, with exact messages when these fail. The player
 * rows show that a folder counts only when it holds ruffle.js, and that finding none yields an
 * empty path rather than an error.
 */
#include "ShellLocator.h"

#include "core/platform/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kvq::builder::findPlayer;
using kvq::builder::findShell;

// A folder laid out as the builder meets it: the builder's own folder is "bin/builder".
class ShellLocatorTest : public testing::Test {
protected:
    QTemporaryDir root;
    // Initialized from root, which is declared first and so already exists. The folder itself is
    // created in SetUp.
    QString builderFolder = root.filePath("bin/builder");

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(builderFolder)); }

    QString place(const QString& relative, bool executable = true)
    {
        // Cleaned so the returned path can be compared as text with what the locators return.
        const QString path = QDir::cleanPath(root.filePath(relative));
        // Parent folders are made first. The file then gets owner read and write, plus owner
        // execute only when executable is true; that bit is all that tells a program from a plain
        // file in these tests.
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

    // Returns an empty string when findShell succeeds, so a test that expects an error and gets
    // none fails on the text comparison.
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
    // Both places hold a program; the one in the builder's own folder wins.
    const QString beside = place("bin/builder/kavquill");
    place("bin/src/kavquill");
    EXPECT_EQ(findShell({}, builderFolder), beside);
}

TEST_F(ShellLocatorTest, BuildTreeSourceFolderBesideTheBuilderFolder)
{
    // Found through the builder folder's sibling: bin/src sits next to bin/builder.
    const QString built = place("bin/src/kavquill");
    EXPECT_EQ(findShell({}, builderFolder), built);
}

TEST_F(ShellLocatorTest, AskedForByPathWinsOverTheOthers)
{
    place("bin/builder/kavquill");
    const QString asked = place("elsewhere/my-shell");
    EXPECT_EQ(findShell(asked, builderFolder), asked);
}

// A path asked for is not followed by a fallback. A file without execute permission and a path
// that does not exist both give the --shell error, even though bin/builder/kavquill is a program.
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
    // Neither place qualifies: one is a file without owner execute, the other is a directory. The
    // message lists both, in the order they were searched.
    place("bin/builder/kavquill", false);             // a file, but not a program
    QDir().mkpath(root.filePath("bin/src/kavquill")); // a folder of that name
    const QString beside = QDir::cleanPath(root.filePath("bin/builder/kavquill"));
    const QString built = QDir::cleanPath(root.filePath("bin/src/kavquill"));
    EXPECT_EQ(error({}), QStringLiteral("cannot find the shell program kavquill (looked at %1, %2); give it "
                                        "with --shell PATH")
                             .arg(beside, built));
}

// The player folder: where it is looked for, and what makes a folder one.
struct PlayerCase {
    const char* name;
    // Placed without execute permission, so findPlayer must accept a folder whose files are not
    // executable.
    std::vector<const char*> files; // laid out under the root, as relative paths
    const char* requested;          // relative to the root, or null
    const char* found;              // relative to the root, or "" for none
};

class PlayerLocatorTest : public ShellLocatorTest, public testing::WithParamInterface<PlayerCase> {};

TEST_P(PlayerLocatorTest, FindsTheFirstFolderThatHoldsThePlayer)
{
    for (const char* file : GetParam().files)
        place(QString::fromUtf8(file), false);
    // A null requested means no folder was asked for, and findPlayer gets a null QString. A found
    // of "" expects an empty QString back.
    const QString requested = GetParam().requested ? root.filePath(GetParam().requested) : QString();
    const QString found = *GetParam().found ? QDir::cleanPath(root.filePath(GetParam().found)) : QString();
    EXPECT_EQ(findPlayer(requested, builderFolder), found);
}

// The rows show the order: a folder asked for, then bin/builder/kavquill-player, then
// bin/share/kavquill/player. A folder without ruffle.js, such as one holding only LICENSE_MIT or
// core.js, is skipped.
INSTANTIATE_TEST_SUITE_P(
    Places, PlayerLocatorTest,
    testing::Values(
        PlayerCase{"beside_the_builder",
                   {"bin/builder/kavquill-player/ruffle.js", "bin/share/kavquill/player/ruffle.js"},
                   nullptr,
                   "bin/builder/kavquill-player"},
        PlayerCase{
            "installed", {"bin/share/kavquill/player/ruffle.js"}, nullptr, "bin/share/kavquill/player"},
        // A folder without the entry point is no player: the next place counts.
        PlayerCase{"folder_without_entry_point",
                   {"bin/builder/kavquill-player/LICENSE_MIT", "bin/share/kavquill/player/ruffle.js"},
                   nullptr,
                   "bin/share/kavquill/player"},
        PlayerCase{"none", {"bin/builder/kavquill-player/core.js"}, nullptr, ""},
        PlayerCase{"asked_for",
                   {"bin/builder/kavquill-player/ruffle.js", "elsewhere/ruffle.js"},
                   "elsewhere",
                   "elsewhere"}),
    [](const auto& row) { return std::string(row.param.name); });

// As with --shell, a folder asked for that lacks ruffle.js is an error, even though
// bin/builder/kavquill-player would qualify.
TEST_F(ShellLocatorTest, AskedForPlayerFolderThatHoldsNoPlayerIsAnError)
{
    place("bin/builder/kavquill-player/ruffle.js", false);
    place("elsewhere/LICENSE_MIT", false);
    try {
        findPlayer(root.filePath("elsewhere"), builderFolder);
        FAIL() << "a folder without the player was taken";
    } catch (const kvq::Error& e) {
        EXPECT_EQ(e.text(), QStringLiteral("--player %1: no video player there (it has no ruffle.js)")
                                .arg(root.filePath("elsewhere")));
    }
}

} // namespace
