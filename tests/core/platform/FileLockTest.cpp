/*
 * Tests FileLock::tryLock against the system flock tool, run as a separate process, and against
 * other tryLock calls in the same process. Exclusive locks exclude both kinds, while shared locks
 * admit other shared ones. A moved lock stays held, and a child process keeps no hold after
 * unlock. A missing file is created only with Open::CreateIfMissing, and an existing file is never
 * truncated.
 */
#include "core/platform/FileLock.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kvq::platform::FileLock;
using namespace Qt::StringLiterals;

// Asks the system's flock tool, another program, whether it can take the lock right now.
bool otherProgramCanLock(const QString& path, const char* kind = "--exclusive")
{
    QProcess flock;
    // --nonblock makes flock fail at once instead of waiting, and it runs true only once it holds
    // the lock, so exit code 0 means the lock was free.
    flock.start(u"flock"_s, {QString::fromLatin1(kind), u"--nonblock"_s, path, u"true"_s});
    EXPECT_TRUE(flock.waitForFinished(10000));
    // An abnormal exit, or a run that does not finish within 10 seconds, counts as not lockable.
    return flock.exitStatus() == QProcess::NormalExit && flock.exitCode() == 0;
}

class FileLockTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // SetUp leaves an empty file at m_path, because tryLock without CreateIfMissing needs the
        // file to exist.
        m_path = m_dir.filePath(u"storage.kvq"_s);
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(FileLockTest, ExclusiveLockKeepsOtherProgramsOutUntilReleased)
{
    FileLock lock = FileLock::tryLock(m_path);
    ASSERT_TRUE(lock.isLocked());
    EXPECT_FALSE(otherProgramCanLock(m_path));
    EXPECT_FALSE(otherProgramCanLock(m_path, "--shared"));
    FileLock moved = std::move(lock);
    // The moved-from lock reports unlocked while the new one still holds the file.
    EXPECT_FALSE(lock.isLocked());
    EXPECT_FALSE(otherProgramCanLock(m_path)) << "moving must keep the lock";
    moved.unlock();
    EXPECT_TRUE(otherProgramCanLock(m_path));
}

TEST_F(FileLockTest, ProgramsStartedWhileLockedDoNotInheritTheLock)
{
    FileLock lock = FileLock::tryLock(m_path);
    ASSERT_TRUE(lock.isLocked());
    QProcess child; // lives on after the lock is released, as a restarted shell does
    child.start(u"sleep"_s, {u"30"_s});
    ASSERT_TRUE(child.waitForStarted());
    // If the child had inherited the locked descriptor, the lock could stay held after this unlock
    // and the next check would fail.
    lock.unlock();
    EXPECT_TRUE(otherProgramCanLock(m_path));
    child.kill();
    child.waitForFinished();
}

TEST_F(FileLockTest, LocksInOneProcessConflictLikeLocksOfTwo)
{
    FileLock exclusive = FileLock::tryLock(m_path);
    ASSERT_TRUE(exclusive.isLocked());
    // A second lock taken in the same process is refused, just as it would be for another program.
    EXPECT_FALSE(FileLock::tryLock(m_path).isLocked());
    EXPECT_FALSE(FileLock::tryLock(m_path, FileLock::Kind::Shared).isLocked());
    exclusive.unlock();

    FileLock shared = FileLock::tryLock(m_path, FileLock::Kind::Shared);
    ASSERT_TRUE(shared.isLocked());
    EXPECT_TRUE(FileLock::tryLock(m_path, FileLock::Kind::Shared).isLocked());
    EXPECT_FALSE(FileLock::tryLock(m_path).isLocked());
    // A shared hold still admits a shared lock from the flock tool.
    EXPECT_TRUE(otherProgramCanLock(m_path, "--shared"));
}

TEST_F(FileLockTest, CreatesOnlyWhenAsked)
{
    const QString fresh = m_dir.filePath(u"fresh.kvq"_s);
    // Without CreateIfMissing, a missing file gives no lock and is not created.
    EXPECT_FALSE(FileLock::tryLock(fresh).isLocked());
    EXPECT_FALSE(QFile::exists(fresh));
    ASSERT_TRUE(
        FileLock::tryLock(fresh, FileLock::Kind::Exclusive, FileLock::Open::CreateIfMissing).isLocked());
    EXPECT_TRUE(QFile::exists(fresh));

    // Creating never empties a file that is there.
    QFile existing(m_path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    ASSERT_TRUE(
        FileLock::tryLock(m_path, FileLock::Kind::Exclusive, FileLock::Open::CreateIfMissing).isLocked());
    // 7 is the length of "keep me", so the lock left the existing content in place.
    EXPECT_EQ(QFile(m_path).size(), 7);
}

} // namespace
