/*
 * Runs ShellLifecycle's create, start and close phases over books that the builder packs from an
 * edition folder written by the test. The tests check what is unpacked into a per-run workspace
 * under a temporary home, what the create-phase and start-phase views are asked to show, and what
 * reaches the settings store. The Lifecycle fixture keeps the store, reading state, seeded random
 * generator and recording view. Its create() rebuilds Resources and the lifecycle from a package,
 * so it must come before edition(), prepareAttachment, openStartPage or close. StartThatCannotGoOn
 * sets up its own home per case, blocking the data folder or damaging the storage entry, and
 * checks that the create phase stops with a reason and leaves nothing.
 */
#include "core/lifecycle/ShellLifecycle.h"

#include "BookBuilder.h"
#include "core/package/Cp1251.h"
#include "core/package/Package.h"
#include "core/package/Resources.h"
#include "core/platform/Error.h"
#include "core/state/ReadingState.h"
#include "core/state/StoredChoices.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kvq::ShellLifecycle;

// Keeps the last hint and advert the create phase shows, so tests can check that the reader's name
// went into them.
struct RecordingView : kvq::CreatePhaseView {
    QString hint;
    std::optional<kvq::AdvertBlock> advert;
    void showBrowserHint(const QString& h) override { hint = h; }
    void showAdvert(const kvq::AdvertBlock& a) override { advert = a; }
};

// An edition folder written by the test, packed the way the builder packs it.
class Edition {
public:
    // Every edition gets an id, one page and an advert block. The reader-name placeholder appears
    // in three spellings: the full test shows heading and link text filled in, but not the brand
    // link.
    Edition()
    {
        put("edition.id", "kvq-lifecycle-test\n");
        put("p1.html", "<html>p1</html>");
        put("advblock.ini", "[Rebrand]\r\nZagolovok=Для <KVQUSER>\r\nString1=s1\r\nString2=s2\r\n"
                            "TextLink=Ссылка <kvquser>\r\nBrandLink=https://example.org/<KvqUser>\r\n");
    }
    // Text goes to disk in cp1251, so non-ASCII settings reach the builder in that encoding.
    void put(const QString& name, const QString& text) { putBytes(name, kvq::cp1251::encode(text)); }
    void putBytes(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        // ASSERT_TRUE here returns only from putBytes, not from the test calling it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The folder is scanned at call time, so every file put before pack() ends up in the package.
    // The edition id is passed on to the builder; StartSequence passes an empty one.
    kvq::Package pack(const QString& editionId = "kvq-lifecycle-test") const
    {
        const auto folder = kvq::builder::EditionFolder::scan(dir.path());
        return kvq::Package::fromBytes(kvq::builder::BookBuilder(folder, editionId).buildPackage(), "book");
    }

    QString path() const { return dir.path(); }

private:
    // Removed with all its files when the Edition is destroyed.
    QTemporaryDir dir;
};

// Writes the reader-name placeholder in several spellings across the greeting, title and browser
// text, and announces a photo, Word and Excel files and an audio greeting.
const QString FullSettings = "[Type]\r\nProektType=Ebook\r\n[Ebook]\r\nStyle=2\r\nImages=3\r\nPages=1\r\n"
                             "Media=1\r\nKindMedia=Audio\r\nMultText=Привет, <KvqUser>\r\n"
                             "[Info]\r\nProektName=Книга для <KvqUser>\r\nName=Автор\r\nPhoto=1\r\n"
                             "[Addons]\r\nWordFile=1\r\nExcelFile=1\r\n"
                             "[Browser]\r\nLink=https://example.org\r\nText=Сайт для <kvqUSER>\r\n";

// Member order matters: home comes before the store whose file lies in it, and the store before
// the StoredChoices that take it by reference.
class Lifecycle : public testing::Test {
protected:
    QTemporaryDir home;
    QSettings store{home.filePath("Kavquill.conf"), QSettings::IniFormat};
    kvq::StoredChoices storedChoices{store};
    kvq::ReadingState reading;
    // A fixed seed keeps the workspace name the same from run to run.
    QRandomGenerator random{42};
    RecordingView view;
    Edition edition;

    // Each call emplaces fresh Resources and a fresh lifecycle, destroying any earlier pair first,
    // then runs the create phase against the recording view.
    ShellLifecycle::CreateOutcome create(const kvq::Package& package)
    {
        resources.emplace(package);
        lifecycle.emplace(*resources, storedChoices, reading, home.path(), random);
        return lifecycle->create(view);
    }
    const kvq::Edition& loaded() const { return lifecycle->edition(); }
    QStringList workspaceFiles() const
    {
        QStringList files = QDir(loaded().workspace).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        return files;
    }

    // Empty until create() runs, because both depend on the package of the test that calls it.
    std::optional<kvq::Resources> resources;
    std::optional<ShellLifecycle> lifecycle;
};

TEST_F(Lifecycle, FullEditionUnpacksWhatItAnnouncesAndCleansUpAtClose)
{
    // The name is stored before create, so this counts as a returning reader.
    store.setValue("Name/Value", "Анна");
    edition.put("settings.ini", FullSettings);
    edition.putBytes("author.jpg", "jpeg");
    edition.putBytes("Word.doc", "doc");
    edition.putBytes("Excel.xls", "xls");
    edition.putBytes("Audiopr.mp3", "mp3");
    const kvq::Package package = edition.pack();

    QStringList namesShown; // what the main window, which listens, would have shown
    // Connected before create so that the name set during the create phase is caught.
    QObject::connect(&reading, &kvq::ReadingState::readerNameChanged,
                     [&namesShown](const QString& name) { namesShown << name; });
    ASSERT_EQ(create(package), ShellLifecycle::CreateOutcome::Completed);
    EXPECT_EQ(loaded().id, "kvq-lifecycle-test");
    EXPECT_TRUE(loaded().workspace.startsWith(home.path() + "/"));
    EXPECT_TRUE(loaded().workspace.endsWith("temp"));
    // The attachments are named now and unpacked when first used.
    EXPECT_EQ(workspaceFiles(), (QStringList{"author.jpg", "storage.kvq"}));
    // The workspace names are lower case, while the edition's files are Word.doc and Excel.xls.
    EXPECT_EQ(loaded().wordPath, loaded().workspace + "/word.doc");
    EXPECT_EQ(loaded().excelPath, loaded().workspace + "/excel.xls");
    lifecycle->prepareAttachment(loaded().wordPath);
    lifecycle->prepareAttachment(loaded().excelPath);
    EXPECT_EQ(workspaceFiles(), (QStringList{"author.jpg", "excel.xls", "storage.kvq", "word.doc"}));
    QFile word(loaded().wordPath);
    ASSERT_TRUE(word.open(QIODevice::ReadOnly));
    EXPECT_EQ(word.readAll(), "doc");

    EXPECT_EQ(loaded().settings.style, 2);
    EXPECT_EQ(loaded().settings.greetingKind, "Audio");
    EXPECT_EQ(reading.readerName(), "Анна");
    // Not a first run, because a name was stored.
    EXPECT_FALSE(reading.firstRun());
    EXPECT_EQ(namesShown, QStringList{"Анна"});
    EXPECT_EQ(view.hint, "Сайт для Анна");
    ASSERT_TRUE(view.advert);
    EXPECT_EQ(view.advert->heading, "Для Анна");
    EXPECT_EQ(view.advert->linkText, "Ссылка Анна");
    // Only the brand link keeps its placeholder; the heading and link text got "Анна".
    EXPECT_EQ(view.advert->brandLink, "https://example.org/<KvqUser>"); // an address keeps its text

    // The title and greeting get the name only at show time.
    EXPECT_EQ(loaded().settings.title, "Книга для <KvqUser>");
    // Before personaliseTexts the title still holds the placeholder; after it the title and
    // greeting carry the name.
    lifecycle->personaliseTexts();
    EXPECT_EQ(loaded().settings.title, "Книга для Анна");
    EXPECT_EQ(loaded().settings.greetingText, "Привет, Анна");

    // Puts one more file into the workspace for close to remove along with the rest.
    QFile::copy(loaded().workspace + "/storage.kvq",
                loaded().workspace + "/Audiopr.mp3"); // as the greeting would
    bool stopped = false, wordReleased = false;
    // The first handler stops the greeting and the second releases the Word document. The second
    // checks word.doc still exists when it runs, so the release comes before the folder is
    // deleted.
    lifecycle->close({[&] { stopped = true; },
                      [&] {
                          wordReleased = true;
                          EXPECT_TRUE(
                              QFile::exists(loaded().workspace + "/word.doc")); // released before deletion
                      },
                      {}});
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(wordReleased);
    EXPECT_FALSE(QFileInfo::exists(loaded().workspace));
}

TEST_F(Lifecycle, EditionWithEverythingOffUnpacksOnlyTheStorage)
{
    // With Photo=0 and WordFile=0, author.jpg is packed but never unpacked, and wordPath stays
    // empty.
    edition.put("settings.ini", "[Info]\r\nProektName=Мини\r\nPhoto=0\r\n[Addons]\r\nWordFile=0\r\n");
    edition.putBytes("author.jpg", "jpeg"); // present, but not announced
    const kvq::Package package = edition.pack();
    ASSERT_EQ(create(package), ShellLifecycle::CreateOutcome::Completed);
    EXPECT_EQ(workspaceFiles(), QStringList{"storage.kvq"});
    EXPECT_TRUE(loaded().wordPath.isEmpty());
    lifecycle->close({});
    EXPECT_FALSE(QFileInfo::exists(loaded().workspace));
}

TEST_F(Lifecycle, AnnouncedFilesMissingFromTheBookAreSkippedSilently)
{
    // The settings announce three attachments but only Excel.xls is packed. Preparing the missing
    // Word file must neither throw nor write anything.
    edition.put("settings.ini", "[Info]\r\nPhoto=1\r\n[Addons]\r\nWordFile=1\r\nExcelFile=1\r\n");
    edition.putBytes("Excel.xls", "xls");
    const kvq::Package package = edition.pack();
    ASSERT_EQ(create(package), ShellLifecycle::CreateOutcome::Completed);
    lifecycle->prepareAttachment(loaded().wordPath);
    lifecycle->prepareAttachment(loaded().excelPath);
    EXPECT_EQ(workspaceFiles(), (QStringList{"excel.xls", "storage.kvq"}));
    EXPECT_EQ(loaded().wordPath,
              loaded().workspace + "/word.doc"); // set all the same, for the command's message
    lifecycle->close({});
    EXPECT_FALSE(QFileInfo::exists(loaded().workspace));
}

TEST_F(Lifecycle, NoSettingsStopsTheCreatePhaseAndKeepsTheWorkspace)
{
    const kvq::Package package = edition.pack();
    // Without settings.ini the create phase returns SettingsMissing and leaves the workspace with
    // its storage.
    EXPECT_EQ(create(package), ShellLifecycle::CreateOutcome::SettingsMissing);
    EXPECT_EQ(workspaceFiles(), QStringList{"storage.kvq"});
    // The advert is never shown, because the settings step came first and ended the phase.
    EXPECT_FALSE(view.advert); // nothing after the settings step ran
}

TEST_F(Lifecycle, IntegerThatIsNotOneStopsAfterItAndKeepsTheSettingsFile)
{
    // Style=abc makes create throw Error. The type read before it stays set, hasGreeting stays
    // false despite Media=1, and settings.ini is left in the workspace.
    edition.put("settings.ini", "[Type]\r\nProektType=Ebook\r\n[Ebook]\r\nStyle=abc\r\nMedia=1\r\n");
    const kvq::Package package = edition.pack();
    EXPECT_THROW(create(package), kvq::Error);
    EXPECT_EQ(loaded().settings.editionType, "Ebook");
    EXPECT_FALSE(loaded().settings.hasGreeting);
    EXPECT_EQ(workspaceFiles(), (QStringList{"settings.ini", "storage.kvq"}));
}

// Two lifecycles over one home get generators with the same seed 7, yet each must get its own
// workspace. Closing the first must leave the second's storage in place.
TEST_F(Lifecycle, TwoRunsNeverShareAWorkspace)
{
    edition.put("settings.ini", "[Info]\r\nProektName=x\r\n");
    const kvq::Package package = edition.pack();
    kvq::Resources res(package);
    QRandomGenerator sameSeedA(7), sameSeedB(7);
    ShellLifecycle a(res, storedChoices, reading, home.path(), sameSeedA);
    ASSERT_EQ(a.create(view), ShellLifecycle::CreateOutcome::Completed);
    kvq::ReadingState secondReading;
    ShellLifecycle b(res, storedChoices, secondReading, home.path(), sameSeedB);
    ASSERT_EQ(b.create(view), ShellLifecycle::CreateOutcome::Completed);
    EXPECT_NE(a.edition().workspace, b.edition().workspace);
    a.close({});
    EXPECT_TRUE(QFile::exists(b.edition().workspace + "/storage.kvq"));
}

} // namespace

// The start sequence as the running book sees it: each step it asks for, in its order, with what the
// reading state held when the page was asked for.
struct RecordingStart : kvq::StartPhaseView {
    // Holds the reading state by reference, so each openPage sees the state at that moment.
    explicit RecordingStart(const kvq::ReadingState& watched) : reading(watched) {}
    void startZoom(const QString& id) override { steps << "zoom " + id; }
    void openPage(const QString& page) override
    {
        // Marks a page opened while pageLoaded is still true. None of the expected steps carry the
        // mark, so openStartPage must clear it before opening.
        steps << "open " + page + (reading.pageLoaded() ? " (loaded still set)" : "");
    }
    void settleNotes(const QString& id, const QString& path) override
    {
        steps << "notes " + id + " " + QFileInfo(path).fileName();
    }
    void askReaderNameSoon() override { steps << "ask name"; }
    void tell(const QString& text) override
    {
        steps << "tell";
        told << text;
    }

    const kvq::ReadingState& reading;
    QStringList steps;
    QStringList told;
};

// One start scenario: the name and bookmark stored beforehand, the edition id, the steps expected
// in order, and the bookmark expected afterwards.
struct StartCase {
    const char* name;
    QString storedName;  // empty: a first run
    QString storedStart; // the bookmark, empty: none yet
    QString editionId;
    QStringList steps;
    QString startAfter; // what the store holds afterwards
};

class StartSequence : public Lifecycle, public testing::WithParamInterface<StartCase> {};

TEST_P(StartSequence, OpensWhatTheReaderLeftAndAsksANewReaderForTheName)
{
    const StartCase& c = GetParam();
    // An empty stored name writes no key, which makes this a first run.
    if (!c.storedName.isEmpty())
        store.setValue("Name/Value", c.storedName);
    // The bookmark is kept under the edition id's own group, in its Start key.
    if (!c.storedStart.isEmpty())
        store.setValue(c.editionId + "/Start", c.storedStart);
    edition.put("settings.ini", "[Info]\r\nProektName=x\r\n");
    ASSERT_EQ(create(edition.pack(c.editionId)), ShellLifecycle::CreateOutcome::Completed);
    // Sets pageLoaded first so the test can see openStartPage clear it.
    reading.setPageLoaded(true); // as a page engine that has shown about:blank would leave it

    RecordingStart start(reading);
    lifecycle->openStartPage(start);
    EXPECT_EQ(start.steps, c.steps);
    // With no edition id there is no bookmark key to check.
    if (!c.editionId.isEmpty()) {
        EXPECT_EQ(store.value(c.editionId + "/Start").toString(), c.startAfter);
    }
    lifecycle->close({});
}

// A first run opens P1, settles the notes file named after the id, asks for the name and bookmarks
// P1. A bookmarked reader reopens P3 without being asked. With no edition id nothing opens, and
// only a reader without a name is asked for one.
INSTANTIATE_TEST_SUITE_P(
    Lifecycle, StartSequence,
    testing::Values(StartCase{"FirstRun",
                              {},
                              {},
                              "kvq-lifecycle-test",
                              {"zoom kvq-lifecycle-test", "open P1",
                               "notes kvq-lifecycle-test kvq-lifecycle-test.txt", "ask name"},
                              "P1"},
                    StartCase{"Bookmarked",
                              "Анна",
                              "P3",
                              "kvq-lifecycle-test",
                              {"zoom kvq-lifecycle-test", "open P3",
                               "notes kvq-lifecycle-test kvq-lifecycle-test.txt"},
                              "P3"},
                    StartCase{"NoEditionIdOpensNothingButStillAsksTheName", {}, {}, {}, {"ask name"}, {}},
                    StartCase{"NoEditionIdKnownReader", "Анна", {}, {}, {}, {}}),
    [](const testing::TestParamInfo<StartCase>& row) { return std::string(row.param.name); });

// A settings store that takes no writes (here its folder is a file, which stops root too) does not
// stop the book: the start page opens, the notes settle, and the reader is told once, in Russian.
TEST_F(Lifecycle, StoreThatTakesNoWritesStillOpensTheBookAndSaysSoOnce)
{
    // A plain file named blocked takes the place of the folder where the settings file should be
    // written.
    QFile blocker(home.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings unwritable(home.filePath("blocked/Kavquill.conf"), QSettings::IniFormat);
    kvq::StoredChoices choices(unwritable);
    edition.put("settings.ini", "[Info]\r\nProektName=x\r\n");
    const kvq::Package package = edition.pack("kvq-lifecycle-test");
    resources.emplace(package);
    ShellLifecycle start(*resources, choices, reading, home.path(), random);
    ASSERT_EQ(start.create(view), ShellLifecycle::CreateOutcome::Completed);

    RecordingStart steps(reading);
    start.openStartPage(steps);
    // The single "tell" comes after the notes settle and before the name is asked for.
    EXPECT_EQ(steps.steps,
              QStringList({"zoom kvq-lifecycle-test", "open P1",
                           "notes kvq-lifecycle-test kvq-lifecycle-test.txt", "tell", "ask name"}));
    ASSERT_EQ(steps.told.size(), 1);
    EXPECT_TRUE(steps.told.first().contains(QStringLiteral("не запомнит")))
        << steps.told.first().toStdString();
    EXPECT_TRUE(steps.told.first().contains(QStringLiteral("папка, в которой он должен лежать, не найдена")))
        << steps.told.first().toStdString();
    start.close({});
}

namespace {

// Four ways the create phase meets a data folder or storage that cannot be used.
enum class Obstacle { DataFolderUnderAFile, FullDisk, ReadOnlyDisk, DamagedStorageEntry };

struct StopCase {
    const char* name;
    Obstacle obstacle;
    const char* reason; // a phrase the reader is told
};

class StartThatCannotGoOn : public testing::TestWithParam<StopCase> {};

// Where the book cannot be unpacked, the start stops with the reason in Russian and leaves no working
// folder or copy of its storage behind; it never goes on to a window with nothing in it.
TEST_P(StartThatCannotGoOn, SaysWhyAndLeavesNothing)
{
    const StopCase& c = GetParam();
    // Uses its own home and edition instead of the fixture, since each case needs its own folder
    // layout.
    QTemporaryDir home;
    Edition edition;
    edition.put("settings.ini", "[Info]\r\nProektName=x\r\n[Ebook]\r\nWord=1\r\n");
    // An attachment large enough that the storage cannot fit a small disk.
    edition.putBytes("Word.doc", QByteArray(96 * 1024, 'w'));
    QByteArray bytes = [&edition] {
        const auto folder = kvq::builder::EditionFolder::scan(edition.path());
        return kvq::builder::BookBuilder(folder, "kvq-lifecycle-test").buildPackage();
    }();
    if (c.obstacle == Obstacle::DamagedStorageEntry) {
        // Finds the first match of the byte pattern the test takes for the storage entry's start,
        // then flips one byte 700 bytes past it by XOR with 0x5a.
        const qsizetype storage = bytes.indexOf(QByteArray::fromHex("d0cf11e0a1b11ae1"));
        ASSERT_GE(storage, 0);
        bytes[storage + 700] = char(bytes[storage + 700] ^ 0x5a);
    }

    // Runs the create phase over the data folder; what it says and what it leaves, as lines.
    auto attempt = [&bytes](const QString& dataFolder) {
        QSettings store(dataFolder + "/../Kavquill.conf", QSettings::IniFormat);
        kvq::StoredChoices choices(store);
        kvq::ReadingState reading;
        QRandomGenerator random(7);
        RecordingView view;
        const kvq::Package package = kvq::Package::fromBytes(bytes, "book");
        const kvq::Resources resources(package);
        ShellLifecycle lifecycle(resources, choices, reading, dataFolder, random);
        const bool stopped = lifecycle.create(view) == ShellLifecycle::CreateOutcome::CannotGoOn;
        QStringList left = QDir(dataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // Dot-prefixed entries are ignored as the folder's lock, so only real leftovers count.
        left.removeIf([](const QString& name) { return name.startsWith(u'.'); }); // the folder's lock
        return (QStringList{stopped ? "stopped" : "went on", lifecycle.stopReason()} + left)
            .join(u'\n')
            .toUtf8();
    };

    QByteArray result;
    const QString small = home.filePath("small");
    switch (c.obstacle) {
    case Obstacle::DataFolderUnderAFile: {
        QFile blocker(home.filePath("blocked"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The data folder would lie under the blocking file, so it cannot be made.
        result = attempt(home.filePath("blocked/kavquill"));
        break;
    }
    case Obstacle::DamagedStorageEntry:
        result = attempt(home.filePath("kavquill"));
        break;
    case Obstacle::FullDisk:
    case Obstacle::ReadOnlyDisk: {
        ASSERT_TRUE(QDir().mkpath(small));
        const bool readOnly = c.obstacle == Obstacle::ReadOnlyDisk;
        // The lambda runs against the small disk set up by onSmallDisk. No result means no disk
        // could be mounted, and the case is skipped.
        const std::optional<QByteArray> piece = kvq::test::onSmallDisk(small, 64, [&] {
            QDir().mkpath(small + "/kavquill");
            if (readOnly && !kvq::test::remountReadOnly(small))
                return QByteArray("the small disk was not made read-only");
            return attempt(small + "/kavquill");
        });
        if (!piece)
            GTEST_SKIP() << "this machine lets no test mount a disk of its own";
        result = *piece;
        break;
    }
    }
    const QStringList lines = QString::fromUtf8(result).split(u'\n');
    ASSERT_GE(lines.size(), 2) << result.toStdString();
    EXPECT_EQ(lines[0], "stopped") << result.toStdString();
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_TRUE(lines[1].contains(QString::fromUtf8(c.reason))) << lines[1].toStdString();
    EXPECT_EQ(lines.mid(2), QStringList()) << "left behind";
}

// Each row pairs an obstacle with a phrase from the message the reader sees. A damaged storage
// entry only has to name STORAGE.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartThatCannotGoOn,
    testing::Values(StopCase{"DataFolderUnderAFile", Obstacle::DataFolderUnderAFile,
                             "Не удалось создать рабочую папку книги"},
                    StopCase{"FullDisk", Obstacle::FullDisk, "на диске не хватает места"},
                    StopCase{"ReadOnlyDisk", Obstacle::ReadOnlyDisk, "диск открыт только для чтения"},
                    StopCase{"DamagedStorageEntry", Obstacle::DamagedStorageEntry, "STORAGE"}),
    [](const testing::TestParamInfo<StopCase>& row) { return std::string(row.param.name); });

} // namespace
