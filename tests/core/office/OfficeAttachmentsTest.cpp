// The office attachments' checks and launches, with the desktop's real program registry: the
// programs are .desktop files of the test's own data folder, and the launched program records what
// it was given.

#include "core/office/OfficeAttachments.h"

#include "core/office/AttachmentCopies.h"
#include "core/platform/DesktopAutomationServer.h"
#include "core/platform/Error.h"
#include "core/state/Edition.h"
#include "core/state/ReadingState.h"
#include "support/DesktopHandlers.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kvq::OfficeAttachments;
using kvq::test::DesktopHandlers;
using Program = DesktopHandlers::Program;

// One column of the twins' table, as the reader meets it.
struct Attachment {
    const char* name;
    const char* mimeType;
    const char* editionFile; // the attachment of the sample edition
    const char* workspaceFile;
    // Member pointers let one test body drive either column: the edition flag that announces the
    // attachment, the path it is unpacked to, and the office methods for press, check, object and
    // release.
    bool kvq::EditionSettings::*setting;
    QString kvq::Edition::*path;
    void (OfficeAttachments::*click)();
    bool (OfficeAttachments::*installed)() const;
    const kvq::AutomationObject* (OfficeAttachments::*app)() const;
    void (OfficeAttachments::*release)();
    // The expected texts for each failed check and for a program that cannot start. notInEdition
    // is appended to the reader's name.
    const char* notInEdition;
    const char* notInstalled;
    const char* notFound;
    const char* badFormat;
};

// The two columns differ only in these values, and each parameterised test runs once per column.
const Attachment WordColumn{"Word",
                            "application/msword",
                            "Word.doc",
                            "word.doc",
                            &kvq::EditionSettings::hasWord,
                            &kvq::Edition::wordPath,
                            &OfficeAttachments::openWord,
                            &OfficeAttachments::wordInstalled,
                            &OfficeAttachments::wordApp,
                            &OfficeAttachments::releaseWord,
                            ", в издании нет WORD-файла",
                            "Для открытия файла необходимо установить Microsoft Word",
                            "Word-файл не найден",
                            "Неверный формат Word-файла"};

const Attachment ExcelColumn{"Excel",
                             "application/vnd.ms-excel",
                             "Excel.xls",
                             "excel.xls",
                             &kvq::EditionSettings::hasExcel,
                             &kvq::Edition::excelPath,
                             &OfficeAttachments::openExcel,
                             &OfficeAttachments::excelInstalled,
                             &OfficeAttachments::excelApp,
                             &OfficeAttachments::releaseExcel,
                             ", в издании нет EXCEL-файла",
                             "Для открытия файла необходимо установить Microsoft Excel",
                             "Excel-файл не найден",
                             "Неверный формат Excel-файла"};

// Lets gtest print the column's name for a parameter value.
void PrintTo(const Attachment& column, std::ostream* out)
{
    *out << column.name;
}

DesktopHandlers& desktop()
{
    // One registry serves the whole run; it is made on the first call. Launches recorded by
    // earlier tests stay in it, so each test counts from a value taken before its press.
    static DesktopHandlers handlers; // before the first question to the desktop
    return handlers;
}

QByteArray editionBytes(const char* file)
{
    // The sample edition's files come from the folder KVQ_EDITIONS_DIR names, and a missing one is
    // reported as a failure here.
    const QString path = QStringLiteral(KVQ_EDITIONS_DIR "/sample/") + QLatin1String(file);
    EXPECT_TRUE(QFileInfo::exists(path)) << file;
    return kvq::test::readFile(path);
}

class OfficeAttachmentsTest : public testing::TestWithParam<Attachment> {
protected:
    void SetUp() override
    {
        desktop();
        reading.setReaderName(QStringLiteral("Анна"));
        edition.id = QStringLiteral("kvq-office-test");
        edition.workspace = workspace.path();
        edition.settings.title = QStringLiteral("Чайная книжка — читатель: Анна");
        // The column's path points into the workspace, but no file exists there until extract
        // runs.
        edition.*column().path = workspace.filePath(QLatin1String(column().workspaceFile));
    }

    const Attachment& column() const { return GetParam(); }
    // Sets or clears the edition's flag saying that it holds this attachment.
    void announce(bool on) { edition.settings.*column().setting = on; }
    void extract()
    {
        QFile file(edition.*column().path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes the sample edition's bytes where the edition expects the unpacked file.
        file.write(editionBytes(column().editionFile));
    }
    void press() { (office.*column().click)(); }
    const kvq::AutomationObject* app() const { return (office.*column().app)(); }
    // This counts every launch recorded for the MIME type, earlier tests' included.
    qsizetype launchCount() const { return desktop().launches(QLatin1String(column().mimeType)).size(); }
    QStringList copies() const
    {
        // Hidden files are listed too, so a copy whose name starts with a dot would still count.
        return QDir(copiesFor.folderFor(edition.id)).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir workspace;
    QTemporaryDir data;
    kvq::Edition edition;
    kvq::ReadingState reading;
    kvq::DesktopAutomationServer server;
    kvq::AttachmentCopies copiesFor{data.path()};
    QStringList messages;
    int minimised = 0;
    // The three callbacks are, in order, show a message, minimise, and prepare the file at a path.
    // prepared and unpack are declared after office; the lambda reaches them through this only
    // when it is called.
    OfficeAttachments office{edition,
                             reading,
                             server,
                             copiesFor,
                             {[this](const QString& text) { messages << text; }, [this] { ++minimised; },
                              [this](const QString& path) {
                                  // Each path the book is asked to unpack is recorded, but the
                                  // file is written only when the test sets unpack, so a test can
                                  // have the unpack leave nothing behind.
                                  prepared << path;
                                  if (unpack)
                                      extract();
                              }}};
    QStringList prepared; // the paths the book was asked to unpack
    bool unpack = false;  // whether the book unpacks the file when asked
};

// A check that fails shows its message and nothing else happens: no program, no copy, no minimising.
struct FailedCheck {
    const char* name;
    bool announced;
    Program program;
    // Extracted writes the file, Missing leaves nothing, and Folder puts a directory at the file's
    // path.
    enum { Extracted, Missing, Folder } file;
    // Indexes the expected texts built in check.
    enum { NotInEdition, NotInstalled, NotFound } message;
};

// The rows fix the order of the checks. The edition flag decides first, giving its message even
// with neither program nor file. The registered program comes next, so
// NoProgramDecidesBeforeTheMissingFile gets the install message. The file's presence is last,
// where a directory counts as not found.
const FailedCheck FailedChecks[] = {
    {"EditionHasNoneEvenWithoutProgramOrFile", false, Program::None, FailedCheck::Missing,
     FailedCheck::NotInEdition},
    {"EditionHasNoneWithProgramAndFile", false, Program::Recorder, FailedCheck::Extracted,
     FailedCheck::NotInEdition},
    {"NoProgramRegistered", true, Program::None, FailedCheck::Extracted, FailedCheck::NotInstalled},
    {"NoProgramDecidesBeforeTheMissingFile", true, Program::None, FailedCheck::Missing,
     FailedCheck::NotInstalled},
    {"ExtractedFileMissing", true, Program::Recorder, FailedCheck::Missing, FailedCheck::NotFound},
    {"FolderWhereTheFileShouldBe", true, Program::Recorder, FailedCheck::Folder, FailedCheck::NotFound},
};

class OfficeChecksTest : public OfficeAttachmentsTest {
protected:
    void check(const FailedCheck& row)
    {
        SCOPED_TRACE(row.name);
        // Registers this row's program, or none, for the column's MIME type, replacing the
        // previous row's.
        desktop().set(QLatin1String(column().mimeType), row.program);
        announce(row.announced);
        if (row.file == FailedCheck::Extracted)
            extract();
        if (row.file == FailedCheck::Folder) {
            ASSERT_TRUE(QDir().mkpath(edition.*column().path));
        }
        const qsizetype launchesBefore = launchCount();

        press();

        // Built after SetUp because the first text carries the reader's name.
        const QString expected[] = {reading.readerName() + QString::fromUtf8(column().notInEdition),
                                    QString::fromUtf8(column().notInstalled),
                                    QString::fromUtf8(column().notFound)};
        // Exactly one message may be shown, the one the row names.
        EXPECT_EQ(messages, QStringList{expected[row.message]});
        // The file is asked for only once the checks before it pass.
        EXPECT_EQ(prepared,
                  row.message == FailedCheck::NotFound ? QStringList{edition.*column().path} : QStringList());
        EXPECT_EQ(app(), nullptr);
        EXPECT_EQ(minimised, 0);
        EXPECT_TRUE(copies().isEmpty());
        EXPECT_EQ(launchCount(), launchesBefore);
        // The installed check answers from the registry alone, whatever the flag and the file.
        EXPECT_EQ((office.*column().installed)(), row.program != Program::None);
    }
};

TEST_P(OfficeChecksTest, EachFailedCheckShowsItsMessageAndStops)
{
    // All rows share one fixture, so the messages, the asked paths and the workspace are reset
    // between rows. minimised and the copies folder are not reset, since a failed check must leave
    // them untouched anyway.
    for (const FailedCheck& row : FailedChecks) {
        messages.clear();
        prepared.clear();
        QDir(workspace.path()).removeRecursively();
        QDir().mkpath(workspace.path());
        check(row);
    }
}

// The book leaves its attachments packed until a press needs one: the press unpacks it and opens it.
TEST_P(OfficeAttachmentsTest, FirstPressUnpacksTheAttachment)
{
    desktop().set(QLatin1String(column().mimeType), Program::Recorder);
    announce(true);
    unpack = true;
    // Nothing exists before the press; only the prepare callback, with unpack set, creates the
    // file.
    ASSERT_FALSE(QFileInfo::exists(edition.*column().path));
    const qsizetype before = launchCount();

    press();

    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(prepared, QStringList{edition.*column().path});
    EXPECT_NE(app(), nullptr);
    // The press minimises the reader's window once, alongside the launch.
    EXPECT_EQ(minimised, 1);
    // The program got the attachment's bytes (and is done with them before the next test).
    ASSERT_EQ(desktop().waitForLaunches(QLatin1String(column().mimeType), before + 1), before + 1);
    EXPECT_EQ(desktop().launches(QLatin1String(column().mimeType)).back().content,
              editionBytes(column().editionFile));
}

TEST_P(OfficeAttachmentsTest, TwoPressesOpenTheAttachmentTwiceFromTheReadersCopy)
{
    desktop().set(QLatin1String(column().mimeType), Program::Recorder);
    announce(true);
    extract();
    const qsizetype before = launchCount();

    press();
    const kvq::AutomationObject* first = app();
    ASSERT_NE(first, nullptr);
    press();

    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(minimised, 2);
    EXPECT_NE(app(), nullptr);
    EXPECT_NE(app(), first); // a new object for each press
    // Each press launches the program anew, so both launches must arrive.
    ASSERT_EQ(desktop().waitForLaunches(QLatin1String(column().mimeType), before + 2), before + 2);

    const QByteArray original = editionBytes(column().editionFile);
    // The recorder keeps the launches of the tests before this one too, in no order: this test's own
    // are the two handed a file of this test's places.
    const QString ownCopies = copiesFor.folderFor(edition.id) + u'/';
    int own = 0;
    for (const DesktopHandlers::Launch& launch : desktop().launches(QLatin1String(column().mimeType))) {
        ASSERT_EQ(launch.arguments.size(), 1) << launch.arguments.join(u' ').toStdString();
        const QString handed = launch.arguments.first();
        // The reader's copy, not the run's file that the close phase deletes.
        EXPECT_NE(handed, edition.*column().path);
        // Launches recorded by earlier tests point into their own temporary folders and are
        // skipped.
        if (!handed.startsWith(ownCopies))
            continue;
        ++own;
        EXPECT_EQ(launch.content, original);
    }
    EXPECT_EQ(own, 2) << "launches handed this test's reader's copy";
    // The unchanged copy was handed out again rather than copied twice.
    EXPECT_EQ(copies().size(), 1);

    (office.*column().release)();
    EXPECT_EQ(app(), nullptr);
}

TEST_P(OfficeAttachmentsTest, ProgramThatCannotStartGivesTheFormatErrorAndKeepsThePreviousObject)
{
    desktop().set(QLatin1String(column().mimeType), Program::Recorder);
    announce(true);
    extract();
    // The coming first launch is counted in advance, so the same value serves both the wait and
    // the final check that the broken program added no launch.
    const qsizetype launchesBefore = launchCount() + 1;
    press();
    const kvq::AutomationObject* previous = app();
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(desktop().waitForLaunches(QLatin1String(column().mimeType), launchesBefore), launchesBefore);

    // The program stays registered but cannot start; the press must throw rather than show a
    // message.
    desktop().set(QLatin1String(column().mimeType), Program::Broken);
    EXPECT_TRUE((office.*column().installed)()); // registered, only it cannot run
    try {
        press();
        FAIL() << "no error";
    } catch (const kvq::Error& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(column().badFormat));
    }
    // The failed press keeps the object from the first press, does not minimise again and shows
    // nothing.
    EXPECT_EQ(app(), previous);
    EXPECT_EQ(minimised, 1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(launchCount(), launchesBefore);
}

// Both suites run once per column and are named after it.
INSTANTIATE_TEST_SUITE_P(Twins, OfficeAttachmentsTest, testing::Values(WordColumn, ExcelColumn),
                         [](const auto& row) { return std::string(row.param.name); });
INSTANTIATE_TEST_SUITE_P(Twins, OfficeChecksTest, testing::Values(WordColumn, ExcelColumn),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
