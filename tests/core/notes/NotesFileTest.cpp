// The notes file: where the notes of an edition are kept, how they are read (old Windows-1251 files
// included) and how a save replaces them without ever leaving them half written.

#include "core/notes/NotesFile.h"

#include "core/package/Cp1251.h"
#include "core/platform/Error.h"
#include "core/state/ReaderState.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using kvq::NotesFile;

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

class NotesFolder : public testing::Test {
protected:
    QTemporaryDir dir;
    QString storeFile = dir.filePath("Kavquill.conf");
    QSettings store{storeFile, QSettings::IniFormat};
    kvq::ReaderState readerState{store};
    const QString edition = QStringLiteral("kvq-sample-b41d6e");
    QString defaultPath = dir.filePath(edition + ".txt");
    QString otherPath = dir.filePath("Мои заметки.txt");

    QString storedPath() const
    {
        return QSettings(storeFile, QSettings::IniFormat).value(edition + "/Memofile").toString();
    }
};

// --- the notes step of the show phase ------------------------------------------------------------

enum class Registered { Nothing, DefaultPath, OtherPath };

struct SettleCase {
    const char* name;
    Registered registered;
    std::optional<QByteArray> defaultFile; // content before the step; nullopt: no file
    std::optional<QByteArray> otherFile;
    Registered expectedPath;
    QStringList expectedLines;
};

class NotesStep : public NotesFolder, public testing::WithParamInterface<SettleCase> {};

TEST_P(NotesStep, SettlesPathAndLinesAndLeavesExistingFilesAlone)
{
    const SettleCase& c = GetParam();
    if (c.registered != Registered::Nothing)
        store.setValue(edition + "/Memofile",
                       c.registered == Registered::DefaultPath ? defaultPath : otherPath);
    store.sync();
    if (c.defaultFile)
        writeBytes(defaultPath, *c.defaultFile);
    if (c.otherFile)
        writeBytes(otherPath, *c.otherFile);

    const NotesFile::Settled settled = NotesFile::settle(readerState, edition, defaultPath);

    const QString expectedPath = c.expectedPath == Registered::DefaultPath ? defaultPath : otherPath;
    EXPECT_EQ(settled.path, expectedPath);
    EXPECT_EQ(settled.lines, c.expectedLines);
    EXPECT_EQ(storedPath(), expectedPath);
    // A file that was there is untouched; where none was, only the default path gets an empty one.
    const bool registeredFilePresent =
        c.registered == Registered::OtherPath ? c.otherFile.has_value() : c.defaultFile.has_value();
    EXPECT_EQ(QFileInfo::exists(defaultPath), c.defaultFile.has_value() || !registeredFilePresent);
    EXPECT_EQ(readBytes(defaultPath), c.defaultFile.value_or(QByteArray()));
    EXPECT_EQ(QFileInfo::exists(otherPath), c.otherFile.has_value());
    if (c.otherFile) {
        EXPECT_EQ(readBytes(otherPath), *c.otherFile);
    }
}

const QByteArray oldNotes = "купить чай\r\nпозвонить автору\r\n";
const QStringList oldLines{"купить чай", "позвонить автору"};

INSTANTIATE_TEST_SUITE_P(
    Cases, NotesStep,
    testing::Values(SettleCase{"FirstRunCreatesEmptyDefaultFile",
                               Registered::Nothing,
                               std::nullopt,
                               std::nullopt,
                               Registered::DefaultPath,
                               {}},
                    SettleCase{"FirstRunFindsOldDefaultFileAndLoadsIt", Registered::Nothing, oldNotes,
                               std::nullopt, Registered::DefaultPath, oldLines},
                    SettleCase{"RegisteredFilePresent", Registered::OtherPath, std::nullopt, oldNotes,
                               Registered::OtherPath, oldLines},
                    SettleCase{"RegisteredDefaultFilePresent", Registered::DefaultPath, oldNotes,
                               std::nullopt, Registered::DefaultPath, oldLines},
                    SettleCase{"RegisteredFileMissingGivesEmptyDefaultFile",
                               Registered::OtherPath,
                               std::nullopt,
                               std::nullopt,
                               Registered::OtherPath,
                               {}},
                    SettleCase{"RegisteredFileMissingDefaultFilePresentIsLoaded", Registered::OtherPath,
                               oldNotes, std::nullopt, Registered::OtherPath, oldLines},
                    SettleCase{"EmptyFileIsValidNotes",
                               Registered::OtherPath,
                               std::nullopt,
                               QByteArray(),
                               Registered::OtherPath,
                               {}}),
    [](const testing::TestParamInfo<SettleCase>& row) { return row.param.name; });

TEST_F(NotesFolder, RegisteredFileMissingFirstSaveGoesToTheRegisteredPath)
{
    store.setValue(edition + "/Memofile", otherPath);
    store.sync();
    const NotesFile::Settled settled = NotesFile::settle(readerState, edition, defaultPath);

    NotesFile::save(settled.path, {"новая заметка"});

    EXPECT_EQ(readBytes(otherPath), QByteArray("новая заметка\r\n"));
    EXPECT_EQ(readBytes(defaultPath), QByteArray()) << "the default file stays empty";
}

TEST_F(NotesFolder, StepThatCannotCreateTheFileRaisesTheError)
{
    const QString unreachable = dir.filePath("no-such-folder/" + edition + ".txt");
    try {
        NotesFile::settle(readerState, edition, unreachable);
        FAIL() << "expected kvq::Error";
    } catch (const kvq::Error& e) {
        EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(unreachable))) << e.text().toStdString();
    }
}

TEST_F(NotesFolder, NotesPathThatIsAFolderRaisesTheError)
{
    QDir(dir.path()).mkdir("folder.txt");
    store.setValue(edition + "/Memofile", dir.filePath("folder.txt"));
    store.sync();
    EXPECT_THROW(NotesFile::settle(readerState, edition, defaultPath), kvq::Error);
}

// --- reading ------------------------------------------------------------------------------------

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheLines)
{
    EXPECT_EQ(NotesFile::decode(GetParam().bytes), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Decoding,
    testing::Values(DecodeCase{"Empty", "", {}}, DecodeCase{"OneEmptyLine", "\r\n", {""}},
                    DecodeCase{"CrLf", "один\r\nдва\r\n", {"один", "два"}},
                    DecodeCase{"LastLineWithoutBreak", "один\r\nдва", {"один", "два"}},
                    DecodeCase{
                        "EmptyLinesKept", "\r\nодин\r\n\r\n\r\nдва\r\n\r\n", {"", "один", "", "", "два", ""}},
                    DecodeCase{"LfAndLoneCr", "a\nb\rc\r\nd", {"a", "b", "c", "d"}},
                    DecodeCase{"Utf8Bom", "\xEF\xBB\xBFзаметка\r\n", {"заметка"}},
                    // one signature is the file's; what follows it is text
                    DecodeCase{"SecondUtf8BomIsText",
                               "\xEF\xBB\xBF\xEF\xBB\xBFзаметка\r\n",
                               {QChar(0xFEFF) + QString("заметка")}},
                    DecodeCase{"OldWindows1251File",
                               kvq::cp1251::encode("Привет, Ёжик! № 5\r\nещё строка\r\n"),
                               {"Привет, Ёжик! № 5", "ещё строка"}},
                    DecodeCase{"InvalidUtf8ReadAsWindows1251", "\xC0\xE1\xE2 abc\r\n", {"Абв abc"}},
                    DecodeCase{"OtherScriptsSurvive", "日本語 ελληνικά\r\n", {"日本語 ελληνικά"}}),
    [](const testing::TestParamInfo<DecodeCase>& row) { return row.param.name; });

// --- writing ------------------------------------------------------------------------------------

TEST(NotesText, EncodingEndsEveryLineWithCrLfInUtf8)
{
    EXPECT_EQ(NotesFile::encode({}), QByteArray());
    EXPECT_EQ(NotesFile::encode({""}), QByteArray("\r\n"));
    EXPECT_EQ(NotesFile::encode({"один", "", "two"}), QByteArray("один\r\n\r\ntwo\r\n"));
}

TEST(NotesText, LinesSurviveTheFileAndTheTextBox)
{
    const QList<QStringList> cases{{},
                                   {""},
                                   {"", ""},
                                   {"a"},
                                   {"a", ""},
                                   {"", "a", "", "b", ""},
                                   {"Мария", "日本", "  отступ  "},
                                   // a first line that starts with the character a UTF-8 signature is made of
                                   {QChar(0xFEFF) + QString("заметка")},
                                   {QString(QChar(0xFEFF)), ""}};
    for (const QStringList& lines : cases) {
        EXPECT_EQ(NotesFile::decode(NotesFile::encode(lines)), lines) << lines.join('|').toStdString();
        EXPECT_EQ(NotesFile::linesOf(NotesFile::textOf(lines)), lines) << lines.join('|').toStdString();
    }
}

TEST_F(NotesFolder, SaveReplacesTheWholeContent)
{
    writeBytes(otherPath, QByteArray(4000, 'x') + "\r\n");
    NotesFile::save(otherPath, {"коротко"});
    EXPECT_EQ(readBytes(otherPath), QByteArray("коротко\r\n"));
    EXPECT_EQ(NotesFile::load(otherPath), QStringList{"коротко"});
}

TEST_F(NotesFolder, FailedSaveKeepsTheOldFileWholeAndSaysWhere)
{
    writeBytes(otherPath, oldNotes);
    const QStringList many(2000, QStringLiteral("строка, которая не поместится на полный диск"));
    {
        kvq::test::FileSizeLimit disk(1024);
        ASSERT_TRUE(disk.active());
        try {
            NotesFile::save(otherPath, many);
            FAIL() << "expected kvq::Error";
        } catch (const kvq::Error& e) {
            EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(otherPath))) << e.text().toStdString();
        }
    }
    EXPECT_EQ(readBytes(otherPath), oldNotes);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll("Kavquill.conf");
    EXPECT_EQ(left, QStringList({"Мои заметки.txt"})) << "no half-written file is left beside the notes";
}

TEST_F(NotesFolder, SaveIntoAMissingFolderRaisesTheError)
{
    EXPECT_THROW(NotesFile::save(dir.filePath("gone/notes.txt"), {"a"}), kvq::Error);
    EXPECT_THROW(NotesFile::save(QString(), {"a"}), kvq::Error);
}

} // namespace
