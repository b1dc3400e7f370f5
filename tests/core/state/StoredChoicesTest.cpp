#include "core/state/StoredChoices.h"

#include "core/platform/Error.h"
#include "support/ReadOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kvq::StoredChoices;

class StoredChoicesTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath("Kavquill.conf");
    QSettings store{file, QSettings::IniFormat};
    StoredChoices state{store};

    // What another process would read from the file.
    QVariant stored(const QString& key) const { return QSettings(file, QSettings::IniFormat).value(key); }
};

TEST_F(StoredChoicesTest, FreshStoreGivesDefaultsAndWritesOnlyStartAndNotes)
{
    const auto name = state.readReaderName();
    EXPECT_EQ(name.readerName, "Не задано");
    EXPECT_TRUE(name.firstRun);
    EXPECT_EQ(state.settleStartPage("ed-1"), "P1");
    EXPECT_EQ(state.settleNotesPath("ed-1", "/data/kavquill/ed-1.txt"), "/data/kavquill/ed-1.txt");

    EXPECT_EQ(stored("ed-1/Start").toString(), "P1");
    EXPECT_EQ(stored("ed-1/Memofile").toString(), "/data/kavquill/ed-1.txt");
    EXPECT_FALSE(stored("Name/Value").isValid()); // the name is only written by saving it
}

TEST_F(StoredChoicesTest, EmptyValuesCountAsMissing)
{
    store.setValue("Name/Value", "");
    store.setValue("ed-1/Start", "");
    store.setValue("ed-1/Memofile", "");
    store.sync();

    EXPECT_TRUE(state.readReaderName().firstRun);
    EXPECT_EQ(state.settleStartPage("ed-1"), "P1");
    EXPECT_EQ(state.settleNotesPath("ed-1", "/d/ed-1.txt"), "/d/ed-1.txt");
    EXPECT_EQ(stored("ed-1/Start").toString(), "P1");
    EXPECT_EQ(stored("ed-1/Memofile").toString(), "/d/ed-1.txt");
}

TEST_F(StoredChoicesTest, StoredValuesAreUsedAndNotRewritten)
{
    store.setValue("Name/Value", "Анна");
    store.setValue("ed-1/Start", "P7");
    store.setValue("ed-1/Memofile", "/home/anna/notes.txt");
    store.sync();

    const auto name = state.readReaderName();
    EXPECT_EQ(name.readerName, "Анна");
    EXPECT_FALSE(name.firstRun);
    EXPECT_EQ(state.settleStartPage("ed-1"), "P7");
    EXPECT_EQ(state.settleNotesPath("ed-1", "/default.txt"), "/home/anna/notes.txt");
}

TEST_F(StoredChoicesTest, TwoEditionsShareTheNameButNotTheirPages)
{
    state.saveReaderName("Пётр");
    state.storeBookmark("ed-a", "P4");
    EXPECT_EQ(state.settleStartPage("ed-a"), "P4");
    EXPECT_EQ(state.settleStartPage("ed-b"), "P1");
    EXPECT_EQ(StoredChoices(store).readReaderName().readerName, "Пётр");
}

TEST_F(StoredChoicesTest, SavedEmptyNameMeansFirstRunAgain)
{
    state.saveReaderName("");
    EXPECT_TRUE(stored("Name/Value").isValid());
    EXPECT_EQ(stored("Name/Value").toString(), "");
    EXPECT_TRUE(state.readReaderName().firstRun);
}

TEST_F(StoredChoicesTest, EmptyBookmarkFallsBackToTheFirstPageNextTime)
{
    state.storeBookmark("ed-1", "");
    EXPECT_EQ(state.settleStartPage("ed-1"), "P1");
    EXPECT_EQ(stored("ed-1/Start").toString(), "P1");
}

// A write the file refuses is taken back: the value asked for reaches the file neither now nor with a
// later write, and the store takes the next write as if nothing had happened.
TEST_F(StoredChoicesTest, RefusedWriteIsTakenBackAndTheNextWriteGoesThrough)
{
    state.storeBookmark("ed-1", "P3");
    {
        kvq::test::ReadOnlyFile readOnly(file);
        ASSERT_TRUE(readOnly.active());
        EXPECT_THROW(state.storeBookmark("ed-1", "P7"), kvq::Error); // a value the file has
        EXPECT_THROW(state.saveReaderName("Анна"), kvq::Error);      // a value it has not
    }
    EXPECT_EQ(stored("ed-1/Start").toString(), "P3");
    EXPECT_FALSE(stored("Name/Value").isValid());

    EXPECT_NO_THROW(state.storeBookmark("ed-2", "P5"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.contains("Start=P3")) << text.toStdString();
    EXPECT_TRUE(text.contains("Start=P5")) << text.toStdString();
    EXPECT_FALSE(text.contains("P7")) << text.toStdString();
    EXPECT_FALSE(text.contains("[Name]")) << text.toStdString();
}

// A store that cannot be written: what the reader saves raises an error; what the start settles
// keeps its default for the run and notes why, once, rather than stopping the start.
TEST(StoredChoicesWrite, FailedWriteRaisesAnErrorOrIsNotedAtTheStart)
{
    // A folder where the store's file should be cannot be written, whoever runs the test.
    QTemporaryDir dir;
    const QString path = dir.filePath("Kavquill.conf");
    ASSERT_TRUE(QDir().mkpath(path));
    QSettings blocked(path, QSettings::IniFormat);
    StoredChoices state(blocked);
    EXPECT_FALSE(state.takeUnkept().has_value());
    EXPECT_EQ(state.settleStartPage("ed-1"), "P1");
    EXPECT_EQ(state.settleNotesPath("ed-1", "/notes.txt"), "/notes.txt");
    const std::optional<QString> unkept = state.takeUnkept();
    ASSERT_TRUE(unkept.has_value());
    EXPECT_TRUE(unkept->contains("Start")) << unkept->toStdString(); // the first failure's
    EXPECT_FALSE(state.takeUnkept().has_value());                    // said once
    EXPECT_THROW(state.saveReaderName("Анна"), kvq::Error);
    EXPECT_THROW(state.storeBookmark("ed-1", "P3"), kvq::Error);
}

} // namespace
