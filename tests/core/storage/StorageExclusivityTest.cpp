/*
 * Checks that a compound storage file admits one exclusive opener at a time, both within this
 * process and across processes, while shared openers may coexist with each other. The fixture
 * writes a fresh compound file into a temporary folder for each test, holding one stream,
 * settings.ini. The helpers report whether a new opener finds that stream, either here or in a
 * forked child whose exit status carries the answer. Tests scope their holders in braces, so
 * destroying them releases the file before the closing checks.
 */
#include "core/storage/CompoundStorage.h"
#include "support/CompoundFileSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace kvq;
using namespace Qt::StringLiterals;

class ExclusivityTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(u"storage.kvq"_s);
        ASSERT_NO_FATAL_FAILURE(test::writeCompoundFile(m_path, {{u"settings.ini"_s, "[Type]"}}));
    }

    static bool findsSettings(const QString& path, StorageOpening opening = StorageOpening::Exclusive)
    {
        // The storage lives only until return, so the probe never keeps the file held for later
        // checks.
        CompoundStorage storage(path, opening);
        return storage.openFile(u"settings.ini"_s) != nullptr;
    }

    // Whether a storage opened by another process finds the stream.
    static bool anotherProcessFindsSettings(const QString& path,
                                            StorageOpening opening = StorageOpening::Exclusive)
    {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(findsSettings(path, opening) ? 0 : 1);
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status));
        // A child killed by a signal, or exiting with 1, counts as not finding the stream.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(ExclusivityTest, SecondOpenerInThisProcessFindsNothingUntilTheFirstIsFreed)
{
    {
        CompoundStorage first(m_path);
        ASSERT_NE(first.openFile(u"settings.ini"_s), nullptr);
        CompoundStorage second(m_path);
        // A refused opener ends up with no storage, and openFile on it yields null rather than
        // raising.
        EXPECT_EQ(second.stg(), nullptr);
        EXPECT_EQ(second.openFile(u"settings.ini"_s), nullptr);
        // The lock is on the file, whatever name reaches it.
        const QString link = m_dir.filePath(u"link.kvq"_s);
        ASSERT_TRUE(QFile::link(m_path, link));
        EXPECT_FALSE(findsSettings(link));
        // The first opener is unaffected by the refused ones.
        EXPECT_NE(first.openFile(u"settings.ini"_s), nullptr);
    }
    EXPECT_TRUE(findsSettings(m_path)) << "freeing the storage releases the file";
}

TEST_F(ExclusivityTest, OpenerInAnotherProcessFindsNothingWhileTheFileIsHeld)
{
    // With nobody holding the file the child does find the stream, so the false in the held check
    // below comes from the lock and not from the fork.
    EXPECT_TRUE(anotherProcessFindsSettings(m_path));
    {
        CompoundStorage holder(m_path);
        ASSERT_NE(holder.stg(), nullptr);
        EXPECT_FALSE(anotherProcessFindsSettings(m_path));
    }
    EXPECT_TRUE(anotherProcessFindsSettings(m_path));
}

TEST_F(ExclusivityTest, SharedOpenersCoexistButNotWithAnExclusiveOne)
{
    {
        CompoundStorage shared(m_path, StorageOpening::Shared);
        ASSERT_NE(shared.stg(), nullptr);
        EXPECT_TRUE(findsSettings(m_path, StorageOpening::Shared));
        EXPECT_TRUE(anotherProcessFindsSettings(m_path, StorageOpening::Shared));
        EXPECT_FALSE(findsSettings(m_path, StorageOpening::Exclusive));
        EXPECT_FALSE(anotherProcessFindsSettings(m_path, StorageOpening::Exclusive));
    }
    CompoundStorage exclusive(m_path);
    ASSERT_NE(exclusive.stg(), nullptr);
    EXPECT_FALSE(findsSettings(m_path, StorageOpening::Shared));
}

} // namespace
