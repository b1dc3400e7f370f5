// The notes file: where the notes of an edition are kept, how they are read (old Windows-1251 files
// included) and how a save replaces them without ever leaving them half written.

#include "core/notes/NotesFile.h"

#include "core/notes/NotesRecovery.h"
#include "core/package/Cp1251.h"
#include "core/platform/Error.h"
#include "core/state/StoredChoices.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/ReadOnlyFile.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kvq::NotesFile;
using kvq::test::readFile;

// Truncate makes every call replace whatever the file held before. If the open fails, ASSERT_TRUE
// returns only from this helper and marks the test failed; the calling test keeps running.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Each test gets a fresh temporary folder. The members are set up in the order they are declared:
// dir before storeFile, storeFile before store, store before storedChoices. That order is needed
// because each one is built from the one before it.
class NotesFolder : public testing::Test {
protected:
    QTemporaryDir dir;
    QString storeFile = dir.filePath("Kavquill.conf");
    // An INI store inside the temporary folder, so no test touches the reader's real settings.
    QSettings store{storeFile, QSettings::IniFormat};
    // The code under test reads and writes the registered notes path through this object.
    kvq::StoredChoices storedChoices{store};
    const QString edition = QStringLiteral("kvq-sample-b41d6e");
    // The default notes file is named after the edition and sits directly in the temporary folder.
    QString defaultPath = dir.filePath(edition + ".txt");
    // A second file name with Cyrillic letters and a space, so every path check also covers
    // non-ASCII names.
    QString otherPath = dir.filePath("Мои заметки.txt");

    // Opens a new QSettings on the same file, so it sees only what has reached the disk, not the
    // fixture's in-memory store. The key is "<edition>/Memofile".
    QString storedPath() const
    {
        return QSettings(storeFile, QSettings::IniFormat).value(edition + "/Memofile").toString();
    }
};

// --- the notes step of the show phase ------------------------------------------------------------

enum class Registered { Nothing, DefaultPath, OtherPath };

// One row of the settle table: the path registered before the step, the content of each candidate
// file (or no file), and the path and lines the step must end with.
struct SettleCase {
    const char* name;
    Registered registered;
    std::optional<QByteArray> defaultFile; // content before the step; nullopt: no file
    std::optional<QByteArray> otherFile;
    Registered expectedPath;
    QStringList expectedLines;
};

// Joins the temporary-folder fixture with the parameter table, so each row runs in its own folder.
class NotesStep : public NotesFolder, public testing::WithParamInterface<SettleCase> {};

TEST_P(NotesStep, SettlesPathAndLinesAndLeavesExistingFilesAlone)
{
    const SettleCase& c = GetParam();
    // For Registered::Nothing no key is written, so settle sees a first run.
    if (c.registered != Registered::Nothing)
        store.setValue(edition + "/Memofile",
                       c.registered == Registered::DefaultPath ? defaultPath : otherPath);
    // Flushes the store to the INI file, so the later storedPath() reads the same state that
    // settle started from.
    store.sync();
    if (c.defaultFile)
        writeBytes(defaultPath, *c.defaultFile);
    if (c.otherFile)
        writeBytes(otherPath, *c.otherFile);

    // settle returns the chosen path and the lines read from it, and records that path in the
    // store.
    const NotesFile::Settled settled = NotesFile::settle(storedChoices, edition, defaultPath);

    const QString expectedPath = c.expectedPath == Registered::DefaultPath ? defaultPath : otherPath;
    EXPECT_EQ(settled.path, expectedPath);
    EXPECT_EQ(settled.lines, c.expectedLines);
    // Even on a first run the chosen path must end up registered in the store.
    EXPECT_EQ(storedPath(), expectedPath);
    // A file that was there is untouched; where none was, only the default path gets an empty one.
    const bool registeredFilePresent =
        c.registered == Registered::OtherPath ? c.otherFile.has_value() : c.defaultFile.has_value();
    // Take "RegisteredFileMissingGivesEmptyDefaultFile": Other is registered, there is no other
    // file, so registeredFilePresent is false. The default file must then exist (and be empty by
    // the next check), while the path stays Other. In "RegisteredFilePresent" the registered file
    // exists and there is no default file, so the default file must stay absent.
    EXPECT_EQ(QFileInfo::exists(defaultPath), c.defaultFile.has_value() || !registeredFilePresent);
    // Where a default file existed, its bytes must be unchanged. Where none existed, the expected
    // content is empty.
    EXPECT_EQ(readFile(defaultPath), c.defaultFile.value_or(QByteArray()));
    EXPECT_EQ(QFileInfo::exists(otherPath), c.otherFile.has_value());
    if (c.otherFile) {
        EXPECT_EQ(readFile(otherPath), *c.otherFile);
    }
}

// CRLF-terminated, the same form encode writes. oldLines is what these bytes must decode to.
const QByteArray oldNotes = "купить чай\r\nпозвонить автору\r\n";
const QStringList oldLines{"купить чай", "позвонить автору"};

// The lambda turns each row's name into the test's name suffix.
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

// A registered file that is missing still decides where the notes go: settle creates the empty
// default file, but the save goes to the registered path.
TEST_F(NotesFolder, RegisteredFileMissingFirstSaveGoesToTheRegisteredPath)
{
    store.setValue(edition + "/Memofile", otherPath);
    store.sync();
    const NotesFile::Settled settled = NotesFile::settle(storedChoices, edition, defaultPath);

    NotesFile::save(settled.path, {"новая заметка"});

    EXPECT_EQ(readFile(otherPath), QByteArray("новая заметка\r\n"));
    // The default file created by settle exists with zero bytes after the save.
    EXPECT_EQ(readFile(defaultPath), QByteArray()) << "the default file stays empty";
}

TEST_F(NotesFolder, StepThatCannotCreateTheFileRaisesTheError)
{
    const QString unreachable = dir.filePath("no-such-folder/" + edition + ".txt");
    // try with FAIL lets the test read the message. EXPECT_THROW would only check the type.
    try {
        NotesFile::settle(storedChoices, edition, unreachable);
        FAIL() << "expected kvq::Error";
    } catch (const kvq::Error& e) {
        // The message must show the path in native separators, the form the reader sees.
        EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(unreachable))) << e.text().toStdString();
    }
}

// A registered path that names a folder must make settle throw, not read the folder or replace it.
TEST_F(NotesFolder, NotesPathThatIsAFolderRaisesTheError)
{
    QDir(dir.path()).mkdir("folder.txt");
    store.setValue(edition + "/Memofile", dir.filePath("folder.txt"));
    store.sync();
    EXPECT_THROW(NotesFile::settle(storedChoices, edition, defaultPath), kvq::Error);
}

enum class SettleObstacle { MissingFolder, ReadOnlyFolder, FolderInPlaceOfNotes };

struct SettleFailureCase {
    const char* name;
    SettleObstacle obstacle;
    // The reason is a phrase that must appear somewhere after the path.
    const char* message; // the start of the reader's message
    const char* reason;
};

class SettleFailure : public NotesFolder, public testing::WithParamInterface<SettleFailureCase> {};

TEST_P(SettleFailure, NamesTheFileAndSaysWhyInRussian)
{
    const SettleFailureCase& c = GetParam();
    // A folder name with Cyrillic letters and a space inside the temporary folder.
    const QString folder = dir.filePath("папка заметок");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString path = folder + "/" + edition + ".txt";
    // optional, so only the read-only case builds the object. It is destroyed at the reset below,
    // before the checks run.
    std::optional<kvq::test::ReadOnlyFile> readOnly;
    switch (c.obstacle) {
    case SettleObstacle::MissingFolder:
        // The subfolder is never created, so settle has no folder in which to create the default
        // file.
        path = folder + "/убрана/" + edition + ".txt";
        break;
    case SettleObstacle::ReadOnlyFolder:
        // Nothing is registered, so settle tries to create the default file inside this folder.
        readOnly.emplace(folder);
        // If the obstacle could not be set up, the test stops here instead of reporting a
        // misleading failure.
        ASSERT_TRUE(readOnly->active());
        break;
    case SettleObstacle::FolderInPlaceOfNotes:
        // mkpath creates a folder at the .txt path itself, and registering it makes settle try to
        // read a folder.
        ASSERT_TRUE(QDir().mkpath(path));
        store.setValue(edition + "/Memofile", path);
        store.sync();
        break;
    }
    QString message;
    // No FAIL here: if settle does not throw, message stays empty and the startsWith check below
    // fails.
    try {
        NotesFile::settle(storedChoices, edition, path);
    } catch (const kvq::Error& e) {
        message = e.text();
    }
    readOnly.reset();

    const QString shownPath = QDir::toNativeSeparators(path);
    // The expected shape is "<message> <native path>: <reason>". For MissingFolder that is "Не
    // удалось создать файл заметок <path>: папка, в которой он должен лежать, не найдена".
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message) + " " + shownPath + ": "))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
    // The path is removed first because it contains Latin letters (the edition name). Whatever is
    // left must have none, so no English system text is passed through.
    EXPECT_FALSE(QString(message).remove(shownPath).contains(QRegularExpression("[A-Za-z]")))
        << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettleFailure,
    testing::Values(SettleFailureCase{"MissingFolder", SettleObstacle::MissingFolder,
                                      "Не удалось создать файл заметок",
                                      "папка, в которой он должен лежать, не найдена"},
                    SettleFailureCase{"ReadOnlyFolder", SettleObstacle::ReadOnlyFolder,
                                      "Не удалось создать файл заметок", "нет прав на запись"},
                    SettleFailureCase{"FolderInPlaceOfNotes", SettleObstacle::FolderInPlaceOfNotes,
                                      "Не удалось прочитать файл заметок", "на месте файла находится папка"}),
    [](const testing::TestParamInfo<SettleFailureCase>& row) { return row.param.name; });

// --- reading ------------------------------------------------------------------------------------

QByteArray utf16(const QString& text, QStringConverter::Encoding encoding)
{
    // WriteBom puts the byte-order mark in front. That mark is the signature decode relies on to
    // recognise UTF-16 and its byte order.
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheLines)
{
    // decode takes raw file bytes and returns the lines without their line breaks.
    EXPECT_EQ(NotesFile::decode(GetParam().bytes), GetParam().lines);
}

// Line-break rules: a final break ends a line rather than starting a new one. So "" gives no
// lines, "\r\n" gives one empty line, and "один\r\nдва" gives the same two lines as
// "один\r\nдва\r\n". LF, a lone CR and CRLF each count as one break. Bytes that are not valid
// UTF-8 are read as Windows-1251.
INSTANTIATE_TEST_SUITE_P(
    Cases, Decoding,
    testing::Values(
        DecodeCase{"Empty", "", {}}, DecodeCase{"OneEmptyLine", "\r\n", {""}},
        DecodeCase{"CrLf", "один\r\nдва\r\n", {"один", "два"}},
        DecodeCase{"LastLineWithoutBreak", "один\r\nдва", {"один", "два"}},
        DecodeCase{"EmptyLinesKept", "\r\nодин\r\n\r\n\r\nдва\r\n\r\n", {"", "один", "", "", "два", ""}},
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
        DecodeCase{"OtherScriptsSurvive", "日本語 ελληνικά\r\n", {"日本語 ελληνικά"}},
        // an editor's "Unicode": UTF-16 behind its signature, in either byte order
        DecodeCase{"Utf16LittleEndian",
                   utf16("Чай с мятой\r\nЁлка 日本\r\n", QStringConverter::Utf16LE),
                   {"Чай с мятой", "Ёлка 日本"}},
        DecodeCase{
            "Utf16BigEndian", utf16("Чай\r\n\r\nкупить", QStringConverter::Utf16BE), {"Чай", "", "купить"}}),
    [](const testing::TestParamInfo<DecodeCase>& row) { return row.param.name; });

// --- writing ------------------------------------------------------------------------------------

TEST(NotesText, EncodingEndsEveryLineWithCrLfInUtf8)
{
    // Every line is followed by CRLF, which keeps an empty list (no bytes) apart from one empty
    // line ("\r\n"). The output has no signature in front.
    EXPECT_EQ(NotesFile::encode({}), QByteArray());
    EXPECT_EQ(NotesFile::encode({""}), QByteArray("\r\n"));
    EXPECT_EQ(NotesFile::encode({"один", "", "two"}), QByteArray("один\r\n\r\ntwo\r\n"));
}

TEST(NotesText, LinesSurviveTheFileAndTheTextBox)
{
    // The cases cover trailing and leading empty lines, indentation that must be kept, and a
    // leading U+FEFF.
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
    // Two round trips are checked: through file bytes, and through the text box's single string.
    // The U+FEFF cases matter because decode drops one leading UTF-8 signature. Written as plain
    // UTF-8, that character is exactly those signature bytes, and the round trip would lose it.
    for (const QStringList& lines : cases) {
        EXPECT_EQ(NotesFile::decode(NotesFile::encode(lines)), lines) << lines.join('|').toStdString();
        EXPECT_EQ(NotesFile::linesOf(NotesFile::textOf(lines)), lines) << lines.join('|').toStdString();
    }
}

TEST_F(NotesFolder, SaveReplacesTheWholeContent)
{
    // The old content is about 4000 bytes and the new one a few dozen, so any tail left over from
    // the old file would show in the bytes read back.
    writeBytes(otherPath, QByteArray(4000, 'x') + "\r\n");
    NotesFile::save(otherPath, {"коротко"});
    EXPECT_EQ(readFile(otherPath), QByteArray("коротко\r\n"));
    EXPECT_EQ(NotesFile::load(otherPath), QStringList{"коротко"});
}

TEST_F(NotesFolder, FailedSaveKeepsTheOldFileWholeAndSaysWhere)
{
    writeBytes(otherPath, oldNotes);
    // Each line is 37 Cyrillic letters (74 bytes in UTF-8), 8 other characters and CRLF, so 84
    // bytes. 2000 lines make about 168,000 bytes, far over the 1024-byte limit.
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
    EXPECT_EQ(readFile(otherPath), oldNotes);
    // Hidden is included so that dot-named files written during the save are counted. Only the
    // store's own file is removed from the list.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll("Kavquill.conf");
    EXPECT_EQ(left, QStringList({"Мои заметки.txt"})) << "no half-written file is left beside the notes";
}

TEST_F(NotesFolder, SaveIntoAMissingFolderRaisesTheError)
{
    // An absent folder and an empty path both have to fail with kvq::Error.
    EXPECT_THROW(NotesFile::save(dir.filePath("gone/notes.txt"), {"a"}), kvq::Error);
    EXPECT_THROW(NotesFile::save(QString(), {"a"}), kvq::Error);
}

// --- why a save failed ----------------------------------------------------------------------------

// What stands in the way of a save.
enum class Obstacle {
    ReadOnlyFolder,      // the reader may not write in the notes' folder
    MissingFolder,       // the folder was removed (a disk that is not mounted, a renamed folder)
    FileInPlaceOfFolder, // what should be the folder is a file
    FolderInPlaceOfFile, // a folder has the notes file's name
    FileSizeLimit,       // the process may not make a file that large
    FullDisk,            // the disk has no room for the new notes
    ReadOnlyDisk,        // the disk is mounted read-only
};

struct SaveFailureCase {
    const char* name;
    Obstacle obstacle;
    const char* reason; // the reader's words for it
};

// Each row sets up one obstacle, attempts a save of many lines, and checks the message, the notes
// file and the folder's contents.
class SaveFailure : public NotesFolder, public testing::WithParamInterface<SaveFailureCase> {
protected:
    // What a save left behind: the message, the notes file's content, the files of its folder.
    struct Outcome {
        QString message;
        // nullopt when nothing at the path is a regular file after the save.
        std::optional<QByteArray> content;
        // Entry names of the notes' folder, hidden ones included.
        QStringList folder;

        // Packs the outcome into three NUL-separated parts so it can come back as bytes from the
        // small-disk callback. Content is prefixed with "1", or is "0" when absent, so an empty
        // file differs from no file. For example, message "m", content "x" and folder {"a","b"}
        // give "m", "1x", "a/b".
        QByteArray serialised() const
        {
            return message.toUtf8() + '\0' + (content ? "1" + *content : QByteArray("0")) + '\0' +
                   folder.join(u'/').toUtf8();
        }
        // Input that does not split into exactly three parts is kept whole as the message, such as
        // the plain text returned when the remount fails. The checks then fail and print it.
        static Outcome parse(const QByteArray& bytes)
        {
            const QList<QByteArray> parts = bytes.split('\0');
            if (parts.size() != 3)
                return {QString::fromUtf8(bytes), std::nullopt, {}};
            Outcome outcome{QString::fromUtf8(parts[0]), std::nullopt,
                            QString::fromUtf8(parts[2]).split(u'/', Qt::SkipEmptyParts)};
            if (parts[1].startsWith('1'))
                outcome.content = parts[1].mid(1);
            return outcome;
        }
    };

    // The message stays empty when save does not throw. The content is read only when a regular
    // file is at the path, and the folder is listed without "." and "..".
    Outcome attempt(const QString& path) const
    {
        Outcome outcome;
        try {
            NotesFile::save(path, many);
        } catch (const kvq::Error& e) {
            outcome.message = e.text();
        }
        if (QFileInfo(path).isFile())
            outcome.content = readFile(path);
        outcome.folder =
            QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        return outcome;
    }

    // Large enough that no small disk takes it.
    const QStringList many =
        QStringList(2000, QStringLiteral("строка, которая не поместится на полный диск"));
};

TEST_P(SaveFailure, NamesTheFileSaysWhyInRussianAndKeepsTheOldNotes)
{
    const SaveFailureCase& c = GetParam();
    const QString folder = dir.filePath("папка заметок");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString path = folder + "/Мои заметки.txt";
    // By default the old notes are expected to survive. Cases with no old file reset this, so no
    // file may appear afterwards.
    std::optional<QByteArray> before = oldNotes;
    // optional, because each switch branch fills it in its own way.
    std::optional<Outcome> outcome;

    switch (c.obstacle) {
    case Obstacle::ReadOnlyFolder: {
        writeBytes(path, oldNotes);
        // Scoped to this case block, so it is destroyed at the break, before any check.
        kvq::test::ReadOnlyFile readOnly(folder);
        ASSERT_TRUE(readOnly.active());
        outcome = attempt(path);
        break;
    }
    case Obstacle::MissingFolder:
        // The subfolder is never created, so there is no old file either.
        path = folder + "/убрана/Мои заметки.txt";
        before.reset();
        outcome = attempt(path);
        break;
    case Obstacle::FileInPlaceOfFolder:
        // A regular file takes the folder's name, so the notes path runs through a file. The
        // reader gets the same reason as for a missing folder.
        writeBytes(folder + "/убрана", "a file\r\n");
        path = folder + "/убрана/Мои заметки.txt";
        before.reset();
        outcome = attempt(path);
        break;
    case Obstacle::FolderInPlaceOfFile:
        // A folder is created at the notes path itself, so there is no old notes file to keep.
        ASSERT_TRUE(QDir().mkpath(path));
        before.reset();
        outcome = attempt(path);
        outcome->folder.removeAll("Мои заметки.txt"); // the folder itself, which stays
        break;
    case Obstacle::FileSizeLimit: {
        writeBytes(path, oldNotes);
        // Scoped to this case block, like the read-only folder above.
        kvq::test::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.active());
        outcome = attempt(path);
        break;
    }
    case Obstacle::FullDisk:
    case Obstacle::ReadOnlyDisk: {
        const bool readOnly = c.obstacle == Obstacle::ReadOnlyDisk;
        // The old notes are written and the save attempted inside the callback, with the folder on
        // the small disk. The callback's result travels back as bytes, so the outcome is
        // serialised there and parsed here.
        const std::optional<QByteArray> result = kvq::test::onSmallDisk(folder, 16, [&] {
            writeBytes(path, oldNotes);
            // The old notes are written while the disk is still writable. Only then is it
            // remounted, so the save meets a read-only disk with a file already on it.
            if (readOnly && !kvq::test::remountReadOnly(folder))
                return QByteArray("the small disk was not made read-only");
            return attempt(path).serialised();
        });
        // nullopt means no small disk could be set up, so the case is skipped, not failed.
        if (!result)
            GTEST_SKIP() << "this machine lets no test mount a disk of its own";
        outcome = Outcome::parse(*result);
        break;
    }
    }

    const QString shownPath = QDir::toNativeSeparators(path);
    // ASSERT, so the reason and language checks do not run on a message about something else.
    ASSERT_TRUE(outcome->message.contains(shownPath)) << outcome->message.toStdString();
    EXPECT_TRUE(outcome->message.contains(QString::fromUtf8(c.reason))) << outcome->message.toStdString();
    // Every obstacle's message must end by telling the reader that the notes are still in the
    // window.
    EXPECT_TRUE(outcome->message.endsWith(QStringLiteral("Заметки остались в окне.")))
        << outcome->message.toStdString();
    // The system's own words (English) would be Latin letters outside the path.
    EXPECT_FALSE(QString(outcome->message).remove(shownPath).contains(QRegularExpression("[A-Za-z]")))
        << outcome->message.toStdString();
    // Either the old notes, byte for byte, or no file at all where none existed before.
    EXPECT_EQ(outcome->content, before) << "the old notes stay whole";
    // The notes file must be the only entry, or the folder must be empty where there was no file.
    EXPECT_EQ(outcome->folder, before ? QStringList{"Мои заметки.txt"} : QStringList{})
        << "no half-written file is left beside the notes";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFailure,
    testing::Values(SaveFailureCase{"ReadOnlyFolder", Obstacle::ReadOnlyFolder, "нет прав на запись"},
                    SaveFailureCase{"MissingFolder", Obstacle::MissingFolder,
                                    "папка, в которой он должен лежать, не найдена"},
                    SaveFailureCase{"FileInPlaceOfFolder", Obstacle::FileInPlaceOfFolder,
                                    "папка, в которой он должен лежать, не найдена"},
                    SaveFailureCase{"FolderInPlaceOfFile", Obstacle::FolderInPlaceOfFile,
                                    "на месте файла находится папка"},
                    SaveFailureCase{"FileSizeLimit", Obstacle::FileSizeLimit, "больше, чем здесь разрешено"},
                    SaveFailureCase{"FullDisk", Obstacle::FullDisk, "на диске не хватает места"},
                    SaveFailureCase{"ReadOnlyDisk", Obstacle::ReadOnlyDisk, "диск открыт только для чтения"}),
    [](const testing::TestParamInfo<SaveFailureCase>& row) { return row.param.name; });

// --- what a save keeps --------------------------------------------------------------------------

// What saves of a killed book left beside the notes goes when the notes are next settled; other
// files stay.
TEST_F(NotesFolder, LeftoversOfAKilledSaveGoWhenTheNotesAreSettled)
{
    // The folder gets an old notes file, and that file is registered.
    writeBytes(otherPath, oldNotes);
    store.setValue(edition + "/Memofile", otherPath);
    // Hidden ".<notes name>.<anything>.new" names that belong to the registered notes file. These
    // must go.
    const QStringList leftovers{".Мои заметки.txt.1x9k.new", ".Мои заметки.txt.zz.new"};
    // These must stay: the same pattern for the default file's name, which is not the registered
    // one, a .bak copy, and a hidden file without the .new ending.
    const QStringList others{".kvq-sample-b41d6e.txt.1x9k.new", "Мои заметки.txt.bak", ".Мои заметки.txt"};
    for (const QString& name : leftovers + others)
        writeBytes(dir.filePath(name), "half");
    // Cleanup happens as part of settle itself.
    NotesFile::settle(storedChoices, edition, defaultPath);
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
}

// A process killed while it writes the new notes leaves the old notes whole and nothing beside them.
TEST_F(NotesFolder, SaveKilledWhileWritingLeavesNothingBeside)
{
    // A folder of its own, so the file listing at the end sees only what this test and the save
    // made.
    const QString folder = dir.filePath("killed");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString notes = folder + "/заметки.txt";
    writeBytes(notes, oldNotes);
    // The child saves and the parent watches it, so the save can be killed partway through.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Each line is 41 Cyrillic letters (82 bytes), 6 other characters and CRLF, so 90 bytes.
        // 1,500,000 lines make about 135 MB, which keeps the write going long enough to be caught.
        const QStringList huge(1'500'000, QStringLiteral("строка заметок, которую сохраняют слишком долго"));
        NotesFile::save(notes, huge);
        // _exit skips exit handlers and static destructors, so the forked copy of the test process
        // does not run the parent's cleanup.
        _exit(0);
    }
    // Killed once it has a file open in the notes' folder: the new notes being written.
    const QByteArray fds = "/proc/" + QByteArray::number(child) + "/fd/";
    // The folder in the byte form used for file names, with the trailing slash so only files
    // inside it match.
    const QByteArray inFolder = QFile::encodeName(folder) + '/';
    auto writing = [&] {
        // Descriptors 3 to 63 are checked. The three standard streams are skipped.
        for (int fd = 3; fd < 64; ++fd) {
            char target[4096];
            // readlink does not add a terminating NUL, so only the returned length is used.
            const ssize_t length =
                ::readlink((fds + QByteArray::number(fd)).constData(), target, sizeof target);
            if (length > 0 && QByteArrayView(target, length).startsWith(inFolder))
                return true;
        }
        return false;
    };
    bool caught = false;
    // Polls at most 2,000,000 times. It stops early once a file in the folder is open, or if the
    // child has already exited on its own.
    for (int look = 0; look < 2'000'000 && !caught; ++look) {
        caught = writing();
        int status = 0;
        if (!caught && waitpid(child, &status, WNOHANG) == child)
            break;
    }
    ::kill(child, SIGKILL);
    // Reaps the child so that nothing is still writing when the folder is checked.
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(caught) << "the save was not caught while it wrote";
    // After the kill only the old notes file may be in the folder. Hidden files are included.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"заметки.txt"});
    EXPECT_EQ(readFile(notes), oldNotes);
}

TEST_F(NotesFolder, SaveKeepsTheFilesPermissions)
{
    writeBytes(otherPath, oldNotes);
    // Group read is set on top of the owner bits, so it can be seen whether the replaced file
    // keeps them.
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(otherPath, own));
    NotesFile::save(otherPath, {"новая"});
    EXPECT_EQ(readFile(otherPath), QByteArray("новая\r\n"));
    // Qt's User bits describe the current user and overlap the Owner bits. They are masked out so
    // that only the other bits are compared with own.
    EXPECT_EQ(QFile::permissions(otherPath) & ~(QFile::ReadUser | QFile::WriteUser), own);
}

TEST_F(NotesFolder, SaveThroughALinkWritesTheLinkedFile)
{
    // The real file, which the notes path will point to through a link.
    const QString target = dir.filePath("настоящие заметки.txt");
    writeBytes(target, oldNotes);
    // On Unix QFile::link makes a symbolic link, so otherPath becomes a link to target.
    ASSERT_TRUE(QFile::link(target, otherPath));
    NotesFile::save(otherPath, {"через ссылку"});
    EXPECT_TRUE(QFileInfo(otherPath).isSymLink()) << "the reader's link stays a link";
    // The new notes must land in the target, reached through the link.
    EXPECT_EQ(readFile(target), QByteArray("через ссылку\r\n"));
}

} // namespace

// --- the copy of unsaved notes ---------------------------------------------------------------------

namespace {

struct RecoveryCase {
    const char* name;
    QByteArray copy; // the copy's bytes; empty: no copy
    QStringList saved;
    // nullopt when find must offer nothing back.
    std::optional<QStringList> offered;
    // Whether the copy still exists after find.
    bool copyStays;
};

class NotesRecoveryCopy : public testing::TestWithParam<RecoveryCase> {
protected:
    QTemporaryDir dir;
    QString notes = dir.filePath("Мои заметки.txt");
};

TEST_P(NotesRecoveryCopy, OffersBackOnlyWhatTheNotesFileLacks)
{
    const RecoveryCase& c = GetParam();
    // An empty copy field means no copy file is written at all.
    if (!c.copy.isEmpty())
        writeBytes(kvq::NotesRecovery::pathFor(notes), c.copy);
    // A copy is offered only when its lines differ from what was saved. "a\r\n" against {"a"}
    // offers nothing and the copy is gone afterwards. "\r\n" decodes to {""}, which differs from
    // {"a"}, so it is offered and kept.
    EXPECT_EQ(kvq::NotesRecovery::find(notes, c.saved), c.offered);
    EXPECT_EQ(QFileInfo::exists(kvq::NotesRecovery::pathFor(notes)), c.copyStays);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, NotesRecoveryCopy,
    testing::Values(RecoveryCase{"NoCopy", {}, {"a"}, std::nullopt, false},
                    RecoveryCase{"CopyWithMoreLines", "a\r\nb\r\n", {"a"}, QStringList{"a", "b"}, true},
                    RecoveryCase{"CopyOfAnEmptiedText", "\r\n", {"a"}, QStringList{""}, true},
                    RecoveryCase{"CopySayingWhatTheFileSays", "a\r\n", {"a"}, std::nullopt, false}),
    [](const testing::TestParamInfo<RecoveryCase>& row) { return std::string(row.param.name); });

TEST(NotesRecovery, CopyIsHiddenBesideTheNotesAndRoundTrips)
{
    QTemporaryDir dir;
    const QString notes = dir.filePath("kvq-sample.txt");
    // The copy is a hidden file next to the notes, named "." + notes file name + ".unsaved".
    EXPECT_EQ(kvq::NotesRecovery::pathFor(notes), dir.filePath(".kvq-sample.txt.unsaved"));
    const QStringList typed{"Первая строка", "", "Ёлка"};
    kvq::NotesRecovery::keep(notes, typed);
    // The saved list is empty, which differs from the typed lines, so find gives them back
    // unchanged.
    EXPECT_EQ(kvq::NotesRecovery::find(notes, {}), typed);
    EXPECT_FALSE(QFileInfo::exists(notes)); // the notes file itself is the reader's to save
    // discard removes the copy's file.
    kvq::NotesRecovery::discard(notes);
    EXPECT_FALSE(QFileInfo::exists(kvq::NotesRecovery::pathFor(notes)));
}

TEST(NotesRecovery, CopyThatCannotBeWrittenRaises)
{
    QTemporaryDir dir;
    // The folder does not exist, so the copy cannot be written and keep must throw.
    const QString notes = dir.filePath("missing folder/notes.txt");
    EXPECT_THROW(kvq::NotesRecovery::keep(notes, {"a"}), kvq::Error);
}

} // namespace
