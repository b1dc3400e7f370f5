// The greeting window inside a running book: its first show unpacks and lays out the greeting,
// later shows find it as it was left, and a missing or unknown greeting leaves the run unharmed.

#include "shell/windows/GreetingWindow.h"

#include "core/package/EditionFiles.h"
#include "core/package/Package.h"
#include "core/package/PackageFormat.h"
#include "core/state/Edition.h"
#include "shell/app/BookCommands.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/windows/MainWindow.h"
#include "support/BookFixture.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

using namespace kvq;

namespace {

// Starts a book and waits until its main window is on screen.
struct RunningBook {
    RunningBook(ShellApplication& app, const QString& bookPath) : shell(app, bookPath)
    {
        shell.show();
        exposed = QTest::qWaitForWindowExposed(&shell.mainWindow());
    }
    GreetingWindow& greeting() const { return shell.greetingWindow(); }
    // The main window's greeting command; whether the window came up.
    bool openGreeting()
    {
        shell.commands().openGreeting();
        return QTest::qWaitForWindowExposed(&greeting());
    }
    QString workspaceFile(const QString& name) const { return shell.edition().workspace + u'/' + name; }

    Shell shell;
    bool exposed = false;
};

// How long a first movie may take here, the player's own start included, on a loaded machine.
constexpr int MovieLoadMs = 40000;

// The colour in the middle of the widget's place on the screen.
QColor shownColour(const QWidget* place)
{
    const QPoint centre = place->mapToGlobal(place->rect().center());
    return place->screen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0);
}

// The video edition's movie shows red in its first frame.
bool showsFirstFrame(const QWidget* place)
{
    const QColor c = shownColour(place).toHsv();
    return c.hsvSaturation() > 150 && c.value() > 150 && (c.hsvHue() < 20 || c.hsvHue() > 340);
}

// The page's answer to the script; an invalid value when it gives none within 5 s.
QVariant pageValue(QWidget* view, const QString& script)
{
    // An answer that comes after the wait has given up lands here, not in a frame that is gone.
    const auto answer = std::make_shared<std::optional<QVariant>>();
    qobject_cast<QWebEngineView*>(view)->page()->runJavaScript(script,
                                                               [answer](const QVariant& v) { *answer = v; });
    return QTest::qWaitFor([&] { return answer->has_value(); }, 5000) ? **answer : QVariant();
}

// How a test spoils the player in a built book.
enum class PlayerDamage { None, FlipByte, RenameType };

// Flips a byte in the middle of the player entry `name`; or renames the type of every player entry,
// keeping the directory's and the trailer's checksums right, as a book made without the player is.
bool spoilPlayer(const QString& bookPath, PlayerDamage damage, const QString& name)
{
    QByteArray book = test::readFile(bookPath);
    const Package package = Package::fromBytes(book, bookPath);
    const qsizetype start = qsizetype(package.shellSize());
    if (damage == PlayerDamage::FlipByte) {
        const PackageEntry* entry = package.find(ResourceType::named(edition::PlayerType), name);
        if (!entry)
            return false;
        book[start + qsizetype(entry->offset + entry->size / 2)] ^= 0x5A;
    } else if (damage == PlayerDamage::RenameType) {
        namespace fmt = package_format;
        const qsizetype trailer = book.size() - qsizetype(fmt::trailerSize);
        const auto* t = reinterpret_cast<const unsigned char*>(book.constData() + trailer);
        const qsizetype directory = start + qsizetype(fmt::readU64(t + 24));
        const qsizetype directorySize = qsizetype(fmt::readU64(t + 32));
        QByteArray bytes = book.mid(directory, directorySize);
        if (bytes.count(edition::PlayerType.toLatin1()) == 0)
            return false;
        bytes.replace(edition::PlayerType.toLatin1(), QByteArray("OTHERS"));
        book.replace(directory, directorySize, bytes);
        const auto put = [&](qsizetype at, quint32 value) {
            for (int i = 0; i < 4; ++i)
                book[at + i] = char(value >> (8 * i));
        };
        put(trailer + 40, fmt::checksum(book.constData() + directory, std::size_t(directorySize)));
        put(trailer + 44, fmt::checksum(book.constData() + trailer, 44));
    }
    QFile file(bookPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(book) == book.size();
}

} // namespace

Q_DECLARE_METATYPE(PlayerDamage)

class GreetingWindowTest : public QObject {
    Q_OBJECT
public:
    explicit GreetingWindowTest(ShellApplication& app) : m_app(app) {}

private slots:
    void init() { test::storeReaderName(QStringLiteral("Анна")); }
    void firstShowUnpacksAndLaysOutTheGreeting_data();
    void firstShowUnpacksAndLaysOutTheGreeting();
    void reopeningFindsTheGreetingAsItWasLeft();
    void missingGreetingShowsItsMessageEachTimeAndKeepsTheWorkspace_data();
    void missingGreetingShowsItsMessageEachTimeAndKeepsTheWorkspace();
    void unknownKindShowsOnlyTextAndCloseButton_data();
    void unknownKindShowsOnlyTextAndCloseButton();
    void closingTheBookStopsThePlayingGreetingAndDeletesItsFile();
    void videoBookWithoutAWholePlayerSaysSoAndReadsOn_data();
    void videoBookWithoutAWholePlayerSaysSoAndReadsOn();
    void videoWindowShowsAtOnceWithASignUntilTheFirstFrame();
    void closedWhileLoadingTheMovieReadyOnReopening();
    void videoPlayerGetsReadyWhileTheReaderReads();

private:
    ShellApplication& m_app;
};

void GreetingWindowTest::firstShowUnpacksAndLaysOutTheGreeting_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("barMaximum");
    // Places inside the window's client area: the position bar, the play, pause, stop and close
    // buttons, then the picture for audio or the video view.
    QTest::addColumn<QList<QRect>>("places");
    QTest::newRow("audio") << QStringLiteral("sample") << QStringLiteral("Audiopr.mp3")
                           << QStringLiteral("Приветствие автора. Читатель: Анна") << QSize(435, 280) << -1
                           << QList<QRect>{{47, 163, 330, 27}, {47, 193, 25, 25}, {78, 193, 25, 25},
                                           {109, 193, 25, 25}, {396, 1, 33, 33},  {24, 40, 113, 113}};
    QTest::newRow("video") << QStringLiteral("video") << QStringLiteral("Videopr.swf")
                           << QStringLiteral("Видеоприветствие автора для Анна") << QSize(830, 730) << 48
                           << QList<QRect>{{10, 660, 800, 27}, {10, 690, 25, 25}, {41, 690, 25, 25},
                                           {72, 690, 25, 25},  {791, 1, 33, 33},  {15, 45, 800, 600}};
}

void GreetingWindowTest::firstShowUnpacksAndLaysOutTheGreeting()
{
    QFETCH(QString, edition);
    QFETCH(QString, file);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(int, barMaximum);
    QFETCH(QList<QRect>, places);
    test::BookFixture book(edition);
    RunningBook run(m_app, book.path());
    QVERIFY(run.exposed);
    QVERIFY(!QFile::exists(run.workspaceFile(file)));
    test::MessageBoxCatcher boxes; // an error would otherwise wait for the reader
    GreetingWindow& w = run.greeting();
    QVERIFY2(run.openGreeting(), qPrintable(boxes.texts().join(u'\n')));
    QTRY_VERIFY_WITH_TIMEOUT(w.greetingPrepared() || !boxes.texts().isEmpty(), MovieLoadMs);
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QVERIFY(w.greetingPrepared());
    QCOMPARE(w.size(), size);
    QCOMPARE(w.caption()->text(), caption);
    QCOMPARE(test::readFile(run.workspaceFile(file)),
             test::readFile(QStringLiteral(KVQ_EDITIONS_DIR "/") + edition + u'/' + file));
    const QWidget* placed[] = {
        w.positionBar(), w.playButton(),
        w.pauseButton(), w.stopButton(),
        w.closeButton(), file.endsWith(u".mp3") ? static_cast<QWidget*>(w.picture()) : w.videoView()};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(placed[i]->geometry(), places[i]);
        QVERIFY(placed[i]->isVisible());
    }
    if (file.endsWith(u".mp3"))
        QCOMPARE(w.picture()->pixmap().size(), QSize(113, 113));
    // The other kind's picture stays hidden.
    QVERIFY(!(file.endsWith(u".mp3") ? w.videoView() : static_cast<QWidget*>(w.picture()))->isVisible());
    QCOMPARE(w.positionBar()->tickInterval(), 50);
    if (barMaximum > 0)
        QCOMPARE(w.positionBar()->maximum(), barMaximum);
    else
        QVERIFY(w.positionBar()->maximum() > 7500); // the recording's length in milliseconds
    QCOMPARE(w.control().barMaximum(), w.positionBar()->maximum());
    QVERIFY(w.control().barHandlerAttached());
    QVERIFY(!w.control().timerActive());
    QVERIFY(!w.control().greetingPlaying()); // it waits for the play button
    // The buttons drive the prepared player: the bar follows it, and stop brings both back to 0.
    QTest::mouseClick(w.playButton(), Qt::LeftButton);
    QVERIFY(w.control().greetingPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(w.positionBar()->value() > 0, 5000);
    QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    QVERIFY(!w.control().greetingPlaying());
    QCOMPARE(w.positionBar()->value(), 0);
    run.shell.mainWindow().close();
}

void GreetingWindowTest::reopeningFindsTheGreetingAsItWasLeft()
{
    test::BookFixture book(QStringLiteral("sample"));
    RunningBook run(m_app, book.path());
    GreetingWindow& w = run.greeting();
    QVERIFY(run.exposed && run.openGreeting());
    w.move(w.pos() + QPoint(31, 17));
    const QPoint place = w.pos();
    w.positionBar()->setValue(3000); // the reader drags the bar: the recording goes there
    QTest::mouseClick(w.closeButton(), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QVERIFY(QFile::remove(run.workspaceFile(QStringLiteral("Audiopr.mp3"))));

    run.shell.commands().openGreeting();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!QFile::exists(run.workspaceFile(QStringLiteral("Audiopr.mp3")))); // nothing unpacked again
    QCOMPARE(w.positionBar()->value(), 3000);
    QCOMPARE(w.pos(), place);
    QCOMPARE(w.size(), GreetingWindow::AudioSize);
    // The recording is still open at that place: play goes on from there.
    QTest::mouseClick(w.playButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.positionBar()->value() > 3000, 3000);
    QVERIFY(w.positionBar()->value() < 5000);
    QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    QCOMPARE(w.positionBar()->value(), 0);
    run.shell.mainWindow().close();
}

void GreetingWindowTest::missingGreetingShowsItsMessageEachTimeAndKeepsTheWorkspace_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("audio") << QStringLiteral("sample") << QStringLiteral("Audiopr.mp3")
                           << QStringLiteral("Не найдено аудио-приветствие");
    QTest::newRow("video") << QStringLiteral("video") << QStringLiteral("Videopr.swf")
                           << QStringLiteral("Не найдено видео-приветствие");
}

void GreetingWindowTest::missingGreetingShowsItsMessageEachTimeAndKeepsTheWorkspace()
{
    QFETCH(QString, edition);
    QFETCH(QString, file);
    QFETCH(QString, message);
    test::EditionCopy copy(edition);
    copy.remove(file);
    test::BookFixture book(copy.path());
    QString workspace;
    {
        RunningBook run(m_app, book.path());
        QVERIFY(run.exposed);
        workspace = run.shell.edition().workspace;
        const QStringList before = QDir(workspace).entryList(QDir::Files);
        QVERIFY(before.contains(QStringLiteral("storage.kvq")));
        test::MessageBoxCatcher boxes;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            run.shell.commands().openGreeting();
            QTRY_COMPARE(boxes.texts().size(), attempt);
            QCOMPARE(boxes.texts().last(), message);
            QVERIFY(!run.greeting().isVisible());
            QVERIFY(!run.greeting().greetingPrepared());
            QCOMPARE(QDir(workspace).entryList(QDir::Files), before);
        }
        // The rest of the book works on.
        run.shell.commands().setBookmark();
        run.shell.mainWindow().close();
    }
    // The folder steps left the workspace so that the close phase could still empty and remove it.
    QVERIFY(!QFileInfo::exists(workspace));
}

void GreetingWindowTest::unknownKindShowsOnlyTextAndCloseButton_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("lower case") << QStringLiteral("video");
    QTest::newRow("empty") << QString();
}

void GreetingWindowTest::unknownKindShowsOnlyTextAndCloseButton()
{
    QFETCH(QString, kind);
    test::EditionCopy copy(QStringLiteral("video"));
    QFile settings(copy.path() + QStringLiteral("/settings.ini"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QByteArray text = settings.readAll();
    settings.close();
    text.replace("KindMedia=Video", "KindMedia=" + kind.toLatin1());
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(text);
    settings.close();
    test::BookFixture book(copy.path());
    RunningBook run(m_app, book.path());
    QVERIFY(run.exposed);
    run.shell.commands().openGreeting();
    GreetingWindow& w = run.greeting();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(427, 249));
    QCOMPARE(w.caption()->text(), QStringLiteral("Видеоприветствие автора для Анна"));
    QVERIFY(w.caption()->isVisible());
    QVERIFY(w.closeButton()->isVisible());
    for (QWidget* hidden : {static_cast<QWidget*>(w.playButton()), static_cast<QWidget*>(w.pauseButton()),
                            static_cast<QWidget*>(w.stopButton()), static_cast<QWidget*>(w.picture()),
                            w.videoView(), static_cast<QWidget*>(w.positionBar())})
        QVERIFY(!hidden->isVisible());
    QVERIFY(!QFile::exists(run.workspaceFile(QStringLiteral("Videopr.swf"))));
    QTest::mouseClick(w.closeButton(), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QVERIFY(!w.playButton()->isVisibleTo(&w));
    run.shell.mainWindow().close();
}

void GreetingWindowTest::closingTheBookStopsThePlayingGreetingAndDeletesItsFile()
{
    test::BookFixture book(QStringLiteral("sample"));
    RunningBook run(m_app, book.path());
    GreetingWindow& w = run.greeting();
    QVERIFY(run.exposed && run.openGreeting());
    QTest::mouseClick(w.playButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.positionBar()->value() > 0, 3000);
    QVERIFY(w.control().greetingPlaying());
    const QString extracted = run.workspaceFile(QStringLiteral("Audiopr.mp3"));
    QVERIFY(QFile::exists(extracted));
    run.shell.mainWindow().close();
    QVERIFY(!w.control().greetingPlaying());
    QVERIFY(!QFile::exists(extracted));
    QVERIFY(!QFileInfo::exists(run.shell.edition().workspace));
}

void GreetingWindowTest::videoBookWithoutAWholePlayerSaysSoAndReadsOn_data()
{
    QTest::addColumn<QStringList>("playerFiles"); // the files of the player folder the book is built with
    QTest::addColumn<PlayerDamage>("damage");
    QTest::addColumn<QString>("damagedFile");
    QTest::addColumn<QString>("reason");
    const QStringList whole = QDir(test::BookFixture::defaultPlayerFolder()).entryList(QDir::Files);
    QStringList withoutWasm = whole.filter(QStringLiteral(".js"));
    QTest::newRow("no player in the book")
        << whole << PlayerDamage::RenameType << QString() << QStringLiteral("в книге нет видеопроигрывателя");
    QTest::newRow("damaged entry point") << whole << PlayerDamage::FlipByte << edition::PlayerEntryPoint
                                         << QStringLiteral("видеопроигрыватель в книге повреждён");
    QTest::newRow("damaged program") << whole << PlayerDamage::FlipByte << whole.filter(u".wasm").value(0)
                                     << QStringLiteral("видеопроигрыватель в книге повреждён");
    QTest::newRow("program left out") << withoutWasm << PlayerDamage::None << QString()
                                      << QStringLiteral("видеопроигрыватель в книге повреждён");
}

// Whatever is wrong with the player a book carries, opening the greeting says so in a message and
// the book reads on.
void GreetingWindowTest::videoBookWithoutAWholePlayerSaysSoAndReadsOn()
{
    QFETCH(QStringList, playerFiles);
    QFETCH(PlayerDamage, damage);
    QFETCH(QString, damagedFile);
    QFETCH(QString, reason);
    QTemporaryDir player;
    for (const QString& file : playerFiles)
        QVERIFY(QFile::copy(QDir(test::BookFixture::defaultPlayerFolder()).filePath(file),
                            player.filePath(file)));
    test::BookFixture book(QStringLiteral("video"), player.path());
    QVERIFY(spoilPlayer(book.path(), damage, damagedFile));

    RunningBook run(m_app, book.path());
    QVERIFY(run.exposed);
    test::MessageBoxCatcher boxes;
    run.shell.commands().openGreeting();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts().size(), 1, 15000);
    QCOMPARE(boxes.texts().first(),
             QStringLiteral("Не удалось открыть видео-приветствие «%1»: %2.")
                 .arg(QDir::toNativeSeparators(run.workspaceFile(edition::VideoStream)), reason));
    QVERIFY(!run.greeting().greetingPrepared());
    QVERIFY(!run.greeting().control().greetingPlaying());
    // The rest of the book works on.
    run.shell.commands().setBookmark();
    run.shell.mainWindow().close();
}

// The video greeting's window comes up before its player has loaded anything, with a sign over the
// movie's place and its controls off; the sign goes once the movie's first frame is on the screen,
// and the controls then drive the movie.
void GreetingWindowTest::videoWindowShowsAtOnceWithASignUntilTheFirstFrame()
{
    test::BookFixture book(QStringLiteral("video"));
    RunningBook run(m_app, book.path());
    QVERIFY(run.exposed);
    test::MessageBoxCatcher boxes;
    GreetingWindow& w = run.greeting();
    run.shell.commands().openGreeting();
    // Shown from the command itself, before any event has reached the player's page.
    QVERIFY(w.isVisible());
    QVERIFY(w.movieLoading());
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The window stays the one on the screen: one made anew for the player's drawing surface would
    // vanish and come back, and lose its place among the windows.
    const WId shownWindow = w.internalWinId();
    QVERIFY(!w.greetingPrepared());
    QCOMPARE(w.size(), GreetingWindow::VideoSize);
    QVERIFY(w.loadingSign()->isVisible());
    QCOMPARE(w.loadingSign()->text(), QStringLiteral("Загрузка приветствия…"));
    QCOMPARE(w.loadingSign()->geometry(), w.videoView()->geometry());
    for (QWidget* control : {static_cast<QWidget*>(w.playButton()), static_cast<QWidget*>(w.pauseButton()),
                             static_cast<QWidget*>(w.stopButton()), static_cast<QWidget*>(w.positionBar())}) {
        QVERIFY(control->isVisible());
        QVERIFY(!control->isEnabled());
    }
    QTest::mouseClick(w.playButton(), Qt::LeftButton); // nothing to play yet, and nothing to say
    QVERIFY(!w.control().timerActive());

    QTRY_VERIFY_WITH_TIMEOUT(w.greetingPrepared() || !boxes.texts().isEmpty(), MovieLoadMs);
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QVERIFY(!w.movieLoading());
    QVERIFY(!w.loadingSign()->isVisible());
    // The movie's first frame, not the sign or an empty page, is what the reader sees now.
    QTRY_VERIFY2_WITH_TIMEOUT(showsFirstFrame(w.videoView()), qPrintable(shownColour(w.videoView()).name()),
                              2000);
    QCOMPARE(w.internalWinId(), shownWindow);
    QVERIFY(w.playButton()->isEnabled() && w.positionBar()->isEnabled());
    QCOMPARE(w.positionBar()->maximum(), 48);
    QVERIFY(!w.control().greetingPlaying());
    QTest::mouseClick(w.playButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.positionBar()->value() > 0, 5000);
    QTest::mouseClick(w.pauseButton(), Qt::LeftButton);
    QVERIFY(!w.control().greetingPlaying());
    QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    QCOMPARE(w.positionBar()->value(), 0);
    QVERIFY(boxes.texts().isEmpty());
    run.shell.mainWindow().close();
}

// The reader closes the window while the movie loads: nothing is said, nothing is unpacked again at
// the next show, and the movie is ready then.
void GreetingWindowTest::closedWhileLoadingTheMovieReadyOnReopening()
{
    test::BookFixture book(QStringLiteral("video"));
    RunningBook run(m_app, book.path());
    QVERIFY(run.exposed);
    test::MessageBoxCatcher boxes;
    GreetingWindow& w = run.greeting();
    QVERIFY(run.openGreeting());
    QVERIFY(w.movieLoading());
    QTest::mouseClick(w.closeButton(), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    const QString extracted = run.workspaceFile(edition::VideoStream);
    QVERIFY(QFile::remove(extracted));

    QVERIFY(run.openGreeting());
    QTRY_VERIFY_WITH_TIMEOUT(w.greetingPrepared() || !boxes.texts().isEmpty(), MovieLoadMs);
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QVERIFY(!QFile::exists(extracted));
    QVERIFY(!w.loadingSign()->isVisible());
    QTRY_VERIFY2_WITH_TIMEOUT(showsFirstFrame(w.videoView()), qPrintable(shownColour(w.videoView()).name()),
                              2000);
    QCOMPARE(w.positionBar()->maximum(), 48);
    run.shell.mainWindow().close();
}

// Once the reader has been on the start page for a moment, the video greeting's player loads on its
// own, out of sight, without unpacking the greeting; the greeting then only has to read its movie.
void GreetingWindowTest::videoPlayerGetsReadyWhileTheReaderReads()
{
    test::BookFixture book(QStringLiteral("video"));
    RunningBook run(m_app, book.path());
    QVERIFY(run.exposed);
    GreetingWindow& w = run.greeting();
    QTRY_VERIFY_WITH_TIMEOUT(
        pageValue(w.videoView(), QStringLiteral("!!(window.kvq && kvq.prepared)")).toBool(), MovieLoadMs);
    QVERIFY(!w.isVisible());
    QVERIFY(!QFile::exists(run.workspaceFile(edition::VideoStream)));
    QVERIFY(!w.greetingPrepared());

    test::MessageBoxCatcher boxes;
    QVERIFY(run.openGreeting());
    QTRY_VERIFY_WITH_TIMEOUT(w.greetingPrepared() || !boxes.texts().isEmpty(), MovieLoadMs);
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QTRY_VERIFY_WITH_TIMEOUT(showsFirstFrame(w.videoView()), 2000);
    QTest::mouseClick(w.playButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.positionBar()->value() > 0, 5000);
    QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    run.shell.mainWindow().close();
}

QObject* makeGreetingWindowTest(ShellApplication& app)
{
    return new GreetingWindowTest(app);
}

#include "GreetingWindowTest.moc"
