// The greeting's player states, driven through the real players: the sample edition's MP3 and the
// video edition's SWF in the built-in Flash player, shown on screen so its frames can be checked.

#include "core/greeting/GreetingControl.h"

#include "core/greeting/VideoPlayer.h"
#include "core/platform/Error.h"
#include "core/platform/ErrorReporter.h"
#include "shell/platform/GstAudioPlayer.h"
#include "shell/platform/RuffleVideoPlayer.h"
#include "support/BookFixture.h"
#include "support/LogCapture.h"
#include "support/RecordingReporter.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <algorithm>
#include <memory>
#include <optional>

using namespace kvq;
using Kind = GreetingControl::Kind;

// Registers Kind as a metatype so QTest::addColumn<Kind> and QFETCH can carry it in the
// data-driven rows below.
Q_DECLARE_METATYPE(GreetingControl::Kind)

namespace {

using kvq::test::RecordingReporter;
// The sample edition's recording, opened once in initTestCase; every audio row measures the bar
// and player against it in milliseconds.
const QString Recording = QStringLiteral(KVQ_EDITIONS_DIR "/sample/Audiopr.mp3");
const QString Movie = QStringLiteral(KVQ_EDITIONS_DIR "/video/Videopr.swf");
// The video edition's movie: 48 frames at 12 a second, frame i coloured with hue i * 360 / 48.
constexpr int MovieFrames = 48;

// A movie player that has stopped answering: asking for its frame fails as the real one does then.
class SilentVideoPlayer : public VideoPlayer {
public:
    // Every command is accepted and ignored, so nothing but the frame query below can fail.
    void loadMovie(const QString&) override {}
    void openMovie(const QString&, QObject*, OpenDone) override {}
    // Reports a loaded movie that is playing, which puts the control on its playing path where
    // each tick asks for the frame.
    bool movieLoaded() const override { return true; }
    void prepareAhead() override {}
    int totalFrames() const override { return MovieFrames; }
    void play() override {}
    void stop() override {}
    void gotoFrame(int) override {}
    // Throws the same Error text that the real player gives when its page is kept busy, as
    // videoPlayerThatStopsAnsweringComesBack checks, so every position read fails.
    int currentFrame() const override { throw Error(QStringLiteral("Видеопроигрыватель не отвечает.")); }
    bool isPlaying() const override { return true; }
};

} // namespace

// Each test builds a fresh GreetingControl over one audio player and one on-screen video player
// that are shared by the whole run, and init() rewinds both to a stopped start before and after
// every test.
class GreetingControlTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void onlyTheExactWordsChooseAKind_data();
    void onlyTheExactWordsChooseAKind();

    // Each behaviour below takes its rows from kinds(), so it runs once against the recording and
    // once against the movie.
    void playDetachesTheBarAndTheTimerFollowsThePlayer_data() { kinds(); }
    void playDetachesTheBarAndTheTimerFollowsThePlayer();
    void pauseHaltsAndAttachesTheBar_data() { kinds(); }
    void pauseHaltsAndAttachesTheBar();
    void stopWhilePausedPutsBarAndPlayerAtZero_data() { kinds(); }
    void stopWhilePausedPutsBarAndPlayerAtZero();
    void draggingWhilePlayingDoesNothingToThePlayer_data() { kinds(); }
    void draggingWhilePlayingDoesNothingToThePlayer();
    void draggingAfterPauseMovesThePlayerWithoutStartingIt_data() { kinds(); }
    void draggingAfterPauseMovesThePlayerWithoutStartingIt();
    void closingStopsThePlayerAndLeavesTheTimer_data() { kinds(); }
    void closingStopsThePlayerAndLeavesTheTimer();
    void shutdownStopsAPlayingGreeting_data() { kinds(); }
    void shutdownStopsAPlayingGreeting();

    void audioPlayAtTheEndStartsAgain();
    void audioPauseTwiceResumesWithTheBarFollowing();
    void barFollowsTheSoundInEveryOrder_data();
    void barFollowsTheSoundInEveryOrder();
    void otherKindsDriveNoPlayer();
    void shownFrameIsTheOneAskedFor_data();
    void shownFrameIsTheOneAskedFor();
    void movieWithoutCallbacksGetsFrameControl();
    void videoPlayerThatStopsAnsweringComesBack();
    void movieOpenedOutOfSightStartsThePlayerWithItsView();
    void videoPlayerRejectsWhatIsNotAMovie_data();
    void videoPlayerRejectsWhatIsNotAMovie();
    void aTickThatFailsIsReportedAndTheTimerRunsOn_data();
    void aTickThatFailsIsReportedAndTheTimerRunsOn();

private:
    // Only Audio and Video get rows here; Kind::None drives no player and is checked on its own in
    // otherKindsDriveNoPlayer.
    static void kinds()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("audio") << Kind::Audio;
        QTest::newRow("video") << Kind::Video;
    }
    // The position of the player the control drives: milliseconds or frames.
    qint64 playerPosition(Kind kind) const
    {
        // Both kinds come back as qint64, so one comparison against barPosition() serves
        // milliseconds and frames alike.
        return kind == Kind::Audio ? m_audio->position() : m_video->currentFrame();
    }
    bool playing(Kind kind) const
    {
        // Audio counts as playing only in Mode::Playing, so a paused recording reads as not
        // playing, as a stopped one does.
        return kind == Kind::Audio ? m_audio->mode() == AudioPlayer::Mode::Playing : m_video->isPlaying();
    }
    // The bar's range for the kind, as the window sets it: the length or the frame count.
    int range(Kind kind) const
    {
        // The recording's length is narrowed to int because the bar's range is an int.
        return kind == Kind::Audio ? int(m_audio->length()) : m_video->totalFrames();
    }
    // Builds the control the way the window does: range first, then the bar handler attached.
    // Kind::None gets 10 as a range because it has no player to measure. Every test therefore
    // starts with the handler attached, which the drag tests rely on before the first play.
    std::unique_ptr<GreetingControl> control(Kind kind)
    {
        auto c = std::make_unique<GreetingControl>(kind, *m_audio, *m_video);
        c->setBarMaximum(kind == Kind::None ? 10 : range(kind));
        c->attachBarHandler();
        return c;
    }
    // Reads one pixel from the screen at the centre of the view. This only works because
    // initTestCase shows the view and waits until it is exposed.
    QColor shownColour() const
    {
        QWidget* view = m_video->view();
        const QPoint centre = view->mapToGlobal(view->rect().center());
        return view->screen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0);
    }

    // The audio player is made in initTestCase and lives for the whole run.
    std::unique_ptr<platform::GstAudioPlayer> m_audio;
    test::PlayerPackage m_player;
    // Built from m_player.files() in initTestCase. Declared after m_player, so it is destroyed
    // before the package whose files it uses.
    std::unique_ptr<platform::RuffleVideoPlayer> m_video;
};

// Makes the players once for the run: the recording is opened, and the video view is put on screen
// at a fixed place and waited for before the movie loads.
void GreetingControlTest::initTestCase()
{
    m_audio = std::make_unique<platform::GstAudioPlayer>();
    m_audio->open(Recording);
    m_video = std::make_unique<platform::RuffleVideoPlayer>(m_player.files());
    m_video->view()->setGeometry(20, 20, 400, 300);
    m_video->view()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_video->view()));
    m_video->loadMovie(Movie);
    // The rows below count on the edition movie's 48 frames, for example frame 16 as green.
    QCOMPARE(m_video->totalFrames(), MovieFrames);
    // Without frame control the gotoFrame and currentFrame checks in every video row would have
    // nothing to read.
    QVERIFY(m_video->frameControlled());
}

// Stops and rewinds both shared players, so each test starts at position 0 and frame 0 whatever
// the last one left.
void GreetingControlTest::init()
{
    m_audio->stop();
    m_audio->setPosition(0);
    m_video->stop();
    m_video->gotoFrame(0);
}

void GreetingControlTest::cleanup()
{
    // Running the same reset after each test means a failed test cannot leave a player running
    // into the next.
    init();
}

void GreetingControlTest::onlyTheExactWordsChooseAKind_data()
{
    QTest::addColumn<QString>("kindMedia");
    QTest::addColumn<Kind>("kind");
    // Only "Video" and "Audio" spelt exactly so are accepted. A different case, a trailing space
    // or a null string all give Kind::None.
    QTest::newRow("Video") << QStringLiteral("Video") << Kind::Video;
    QTest::newRow("Audio") << QStringLiteral("Audio") << Kind::Audio;
    QTest::newRow("video") << QStringLiteral("video") << Kind::None;
    QTest::newRow("AUDIO") << QStringLiteral("AUDIO") << Kind::None;
    QTest::newRow("trailing space") << QStringLiteral("Video ") << Kind::None;
    QTest::newRow("empty") << QString() << Kind::None;
}

void GreetingControlTest::onlyTheExactWordsChooseAKind()
{
    QFETCH(QString, kindMedia);
    QFETCH(Kind, kind);
    QCOMPARE(GreetingControl::kindOf(kindMedia), kind);
}

void GreetingControlTest::playDetachesTheBarAndTheTimerFollowsThePlayer()
{
    QFETCH(Kind, kind);
    auto c = control(kind);
    c->play();
    QVERIFY(c->timerActive());
    QVERIFY(!c->barHandlerAttached());
    QVERIFY(playing(kind));
    // Waits up to 5 s for the first tick, since the player may take a moment to start.
    QTRY_VERIFY_WITH_TIMEOUT(c->barPosition() > 0, 5000);
    // The bar shows where the player is, give or take the ticks between.
    const qint64 position = playerPosition(kind);
    // The bar may lag the player by up to 300 ms or 3 frames. At 12 frames a second, 3 frames is
    // 250 ms, so both kinds get about the same window.
    QVERIFY2(std::abs(position - c->barPosition()) <= (kind == Kind::Audio ? 300 : 3),
             qPrintable(QStringLiteral("%1 / %2").arg(position).arg(c->barPosition())));
}

void GreetingControlTest::pauseHaltsAndAttachesTheBar()
{
    QFETCH(Kind, kind);
    auto c = control(kind);
    c->play();
    QTRY_VERIFY_WITH_TIMEOUT(c->barPosition() > 0, 5000);
    c->pause();
    QVERIFY(!c->timerActive());
    QVERIFY(c->barHandlerAttached());
    QVERIFY(!playing(kind));
    const qint64 haltedAt = playerPosition(kind);
    QVERIFY(haltedAt > 0);
    // Waits 400 ms, about 5 frames of movie, then checks the position has not moved, so the pause
    // really halted the player.
    QTest::qWait(400);
    QCOMPARE(playerPosition(kind), haltedAt);
}

void GreetingControlTest::stopWhilePausedPutsBarAndPlayerAtZero()
{
    QFETCH(Kind, kind);
    auto c = control(kind);
    c->play();
    QTRY_VERIFY_WITH_TIMEOUT(c->barPosition() > 0, 5000);
    c->pause();
    QVERIFY(playerPosition(kind) > 0);
    // Stopping from a pause must put both the bar and the player back to 0 and leave the handler
    // attached, ready for dragging.
    c->stop();
    QCOMPARE(c->barPosition(), 0);
    QCOMPARE(playerPosition(kind), 0);
    QVERIFY(!playing(kind));
    QVERIFY(!c->timerActive());
    QVERIFY(c->barHandlerAttached());
}

void GreetingControlTest::draggingWhilePlayingDoesNothingToThePlayer()
{
    QFETCH(Kind, kind);
    auto c = control(kind);
    c->play();
    QTRY_VERIFY_WITH_TIMEOUT(c->barPosition() > 0, 5000);
    // For the 48-frame movie farAway is 48 * 3 / 4 = 36. The player must still be below 18
    // afterwards, which shows the drag did not seek while the bar was detached.
    const int farAway = c->barMaximum() * 3 / 4;
    c->moveBar(farAway);
    QVERIFY(playerPosition(kind) < farAway / 2);
    QVERIFY(playing(kind));
    // The next tick puts the thumb back where the player is.
    QTRY_VERIFY_WITH_TIMEOUT(c->barPosition() < farAway / 2, 1000);
}

void GreetingControlTest::draggingAfterPauseMovesThePlayerWithoutStartingIt()
{
    QFETCH(Kind, kind);
    auto c = control(kind);
    c->play();
    QTRY_VERIFY_WITH_TIMEOUT(c->barPosition() > 0, 5000);
    c->pause();
    // With the handler attached again after the pause, a drag to half the range seeks exactly
    // there, frame 24 for the movie. The 300 ms wait then shows the seek did not start playback.
    const int target = c->barMaximum() / 2;
    c->moveBar(target);
    QCOMPARE(playerPosition(kind), target);
    QVERIFY(!playing(kind));
    QTest::qWait(300);
    QCOMPARE(playerPosition(kind), target);
}

void GreetingControlTest::closingStopsThePlayerAndLeavesTheTimer()
{
    QFETCH(Kind, kind);
    auto c = control(kind);
    c->play();
    QTRY_VERIFY_WITH_TIMEOUT(c->barPosition() > 0, 5000);
    // After closing, the player is stopped but the timer still runs with the bar detached. The
    // waits show the ticks keep the bar on the stopped position.
    c->windowClosed();
    QVERIFY(!playing(kind));
    QVERIFY(c->timerActive());
    QVERIFY(!c->barHandlerAttached());
    const qint64 stoppedAt = playerPosition(kind);
    QTest::qWait(300);
    QCOMPARE(playerPosition(kind), stoppedAt);
    QCOMPARE(c->barPosition(), stoppedAt);
}

void GreetingControlTest::shutdownStopsAPlayingGreeting()
{
    QFETCH(Kind, kind);
    auto c = control(kind);
    // Called with nothing playing, it must leave both players still and must not throw.
    c->stopGreeting(); // nothing plays: nothing to do
    QVERIFY(!playing(kind));
    c->play();
    QVERIFY(playing(kind));
    c->stopGreeting();
    QVERIFY(!playing(kind));
}

void GreetingControlTest::audioPlayAtTheEndStartsAgain()
{
    auto c = control(Kind::Audio);
    // With the handler attached, dragging to the maximum seeks the recording to its end. Playing
    // from there must start again near 0, under 2000 ms within 3 s, rather than stay at the end.
    c->moveBar(c->barMaximum()); // attached: the player goes to the end
    QCOMPARE(m_audio->position(), m_audio->length());
    c->play();
    QTRY_VERIFY_WITH_TIMEOUT(c->barPosition() > 0 && c->barPosition() < 2000, 3000);
    QVERIFY(playing(Kind::Audio));
}

void GreetingControlTest::audioPauseTwiceResumesWithTheBarFollowing()
{
    auto c = control(Kind::Audio);
    c->play();
    QTRY_VERIFY_WITH_TIMEOUT(c->barPosition() > 0, 5000);
    c->pause();
    const int barAt = c->barPosition();
    // On a recording a second pause resumes it: the timer starts again and the handler is
    // detached. The bar must then pass its paused place by more than 200 ms.
    c->pause(); // resumes the recording, and the bar with it
    QVERIFY(playing(Kind::Audio));
    QVERIFY(c->timerActive());
    QVERIFY(!c->barHandlerAttached());
    QTRY_VERIFY_WITH_TIMEOUT(c->barPosition() > barAt + 200, 5000);
}

// After any order of the reader's commands the bar moves exactly while the sound plays, and a bar
// that moves stays with the sound.
void GreetingControlTest::barFollowsTheSoundInEveryOrder_data()
{
    // Letters other than these four match no case in the switch and are skipped.
    QTest::addColumn<QString>("commands"); // p play, u pause, s stop, d drag to 3 s
    QTest::newRow("play") << "p";
    QTest::newRow("play pause") << "pu";
    QTest::newRow("play pause pause") << "puu";
    QTest::newRow("play pause pause pause") << "puuu";
    QTest::newRow("play pause drag pause") << "pudu";
    QTest::newRow("play pause stop play") << "pusp";
    QTest::newRow("play stop pause") << "psu";
    QTest::newRow("play pause play") << "pup";
    QTest::newRow("play pause pause stop") << "puus";
}

void GreetingControlTest::barFollowsTheSoundInEveryOrder()
{
    QFETCH(QString, commands);
    auto c = control(Kind::Audio);
    for (const QChar command : commands) {
        switch (command.unicode()) {
        case 'p':
            c->play();
            // Every play waits for the bar to leave 0. In "pusp" this shows that playing after a
            // stop starts again from the beginning.
            QTRY_VERIFY_WITH_TIMEOUT(c->barPosition() > 0, 5000);
            break;
        case 'u':
            c->pause();
            break;
        case 's':
            c->stop();
            break;
        case 'd':
            // 3000 ms into the recording; it only moves the player when the handler is attached,
            // that is after a pause or stop.
            c->moveBar(3000);
            break;
        }
    }
    // Whatever the order, the timer runs exactly when the sound plays.
    QCOMPARE(c->timerActive(), playing(Kind::Audio));
    if (playing(Kind::Audio)) {
        const int from = c->barPosition();
        // A moving bar must advance by more than 200 ms and stay within 600 ms of the recording.
        QTRY_VERIFY_WITH_TIMEOUT(c->barPosition() > from + 200, 5000);
        QVERIFY(std::abs(c->barPosition() - int(m_audio->position())) < 600);
    } else {
        // A still bar must hold for 200 ms and match the player's position exactly, so a drag
        // after a pause has reached the player.
        const int at = c->barPosition();
        QTest::qWait(200);
        QCOMPARE(c->barPosition(), at);
        QCOMPARE(qint64(c->barPosition()), m_audio->position());
    }
}

void GreetingControlTest::otherKindsDriveNoPlayer()
{
    // The range is 10 here, so the drags to 5 and 7 stay inside it. Every command, the close
    // included, must leave both players at 0.
    auto c = control(Kind::None);
    c->play();
    QVERIFY(!playing(Kind::Audio));
    QVERIFY(!playing(Kind::Video));
    c->moveBar(5);
    c->pause();
    c->moveBar(7);
    c->stop();
    c->windowClosed();
    QCOMPARE(playerPosition(Kind::Audio), 0);
    QCOMPARE(playerPosition(Kind::Video), 0);
}

void GreetingControlTest::shownFrameIsTheOneAskedFor_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QColor>("colour");
    // Frames 0, 16 and 32 of 48 give hues 0, 120 and 240 degrees (for example 16 * 360 / 48 =
    // 120), which are pure red, green and blue.
    QTest::newRow("first, red") << 0 << QColor(255, 0, 0);
    QTest::newRow("a third round, green") << 16 << QColor(0, 255, 0);
    QTest::newRow("two thirds round, blue") << 32 << QColor(0, 0, 255);
}

void GreetingControlTest::shownFrameIsTheOneAskedFor()
{
    QFETCH(int, frame);
    QFETCH(QColor, colour);
    auto c = control(Kind::Video);
    // Moves the bar to a value other than the target first, 1 for frame 0 and 0 otherwise, so the
    // second move is a real change.
    c->moveBar(frame == 0 ? 1 : 0); // the bar must change for its handler to run
    c->moveBar(frame);
    QCOMPARE(m_video->currentFrame(), frame);
    // Each channel may be off by under 24 from the pure colour before the match fails.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    };
    // Retries for up to 3 s because the frame reaches the screen after currentFrame already
    // reports it.
    QTRY_VERIFY2_WITH_TIMEOUT(near(shownColour(), colour), qPrintable(shownColour().name()), 3000);
}

void GreetingControlTest::movieWithoutCallbacksGetsFrameControl()
{
    // A second player on the same package files, placed beside the shared view so the two do not
    // overlap.
    platform::RuffleVideoPlayer player(m_player.files());
    player.view()->setGeometry(440, 20, 200, 150);
    player.view()->show();
    player.loadMovie(QStringLiteral(KVQ_TESTS_DIR "/core/greeting/uncontrolled.swf"));
    QCOMPARE(player.totalFrames(), 24);
    // The 24-frame movie is built without the callbacks, yet the player must still report frame
    // control after loading it.
    QVERIFY(player.frameControlled());
    player.gotoFrame(12);
    QCOMPARE(player.currentFrame(), 12);
    QVERIFY(!player.isPlaying());
    player.play();
    // Play must move the movie off frame 12 within 3 s, and the following stop keeps it from
    // running on after the test.
    QTRY_VERIFY_WITH_TIMEOUT(player.currentFrame() != 12, 3000);
    player.stop();
}

// A page kept busy past the player's wait: the command fails with the reader's message, and once the
// page answers again so does the player. The late answer to the abandoned command must land nowhere.
void GreetingControlTest::videoPlayerThatStopsAnsweringComesBack()
{
    // Uses its own player so the 7-second busy page cannot hold up the shared one.
    platform::RuffleVideoPlayer player(m_player.files());
    player.view()->setGeometry(440, 200, 200, 150);
    player.view()->show();
    player.loadMovie(Movie);
    player.stop();
    // The script spins the page's event loop for 7 s, so a frame query made now finds no answer in
    // time.
    player.view()->page()->runJavaScript(QStringLiteral("{ const until = Date.now() + 7000; "
                                                        "while (Date.now() < until) {} }"));
    try {
        (void)player.currentFrame();
        QFAIL("a busy page answered");
    } catch (const Error& e) {
        QCOMPARE(e.text(), QStringLiteral("Видеопроигрыватель не отвечает."));
    }
    // These commands must get their own answers, frame 5 and not playing, even though a late reply
    // to the abandoned query is still on its way.
    player.gotoFrame(5);
    QCOMPARE(player.currentFrame(), 5);
    QVERIFY(!player.isPlaying());
}

// The page engine is the heavy part of an opening: a window showing the movie is drawn before it
// starts, so a movie opened with its view hidden starts no page until the view shows.
void GreetingControlTest::movieOpenedOutOfSightStartsThePlayerWithItsView()
{
    platform::RuffleVideoPlayer player(m_player.files());
    // Stays empty until the callback runs. An empty QString passed to it means the movie opened.
    std::optional<QString> outcome;
    player.openMovie(Movie, this, [&outcome](const QString& failure) { outcome = failure; });
    QTest::qWait(300);
    // After 300 ms with the view hidden, the player must have made no page and called back
    // nothing.
    QVERIFY(!player.findChild<QWebEnginePage*>());
    QVERIFY(!outcome);
    player.view()->setGeometry(440, 200, 200, 150);
    player.view()->show();
    // Showing the view must create the page right away, before the opening completes.
    QVERIFY(player.findChild<QWebEnginePage*>());
    // Allows up to 25 s because starting the page engine is the slow part of an opening.
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 25000);
    QCOMPARE(*outcome, QString());
    QCOMPARE(player.totalFrames(), MovieFrames);
}

void GreetingControlTest::videoPlayerRejectsWhatIsNotAMovie_data()
{
    // A null QByteArray writes no file, so loading meets a missing path. The other rows are
    // non-null and get written.
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("файл не найден");
    QTest::newRow("text") << QByteArray("Не ролик.\n").repeated(50) << QStringLiteral("это не ролик Flash");
    // A short header followed by 64 filler bytes, for the case expecting the damaged-movie reason.
    QTest::newRow("cut short") << QByteArray("FWS\x08\xff\xff\x00\x00", 8) + QByteArray(64, '\x13')
                               << QStringLiteral("ролик повреждён");
}

void GreetingControlTest::videoPlayerRejectsWhatIsNotAMovie()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    // The temporary folder and any file in it go away when the test returns. The file takes the
    // edition movie's name.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Videopr.swf"));
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    platform::RuffleVideoPlayer player(m_player.files());
    try {
        player.loadMovie(path);
        QFAIL("loaded");
    } catch (const Error& e) {
        QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
    }
    // After a failed load the player must show no movie at all: not playing, 0 frames, and play()
    // throwing Error instead of doing nothing.
    QVERIFY(!player.isPlaying());
    QCOMPARE(player.totalFrames(), 0);
    bool raised = false;
    try {
        player.play();
    } catch (const Error&) {
        raised = true;
    }
    QVERIFY(raised);
}

void GreetingControlTest::aTickThatFailsIsReportedAndTheTimerRunsOn_data()
{
    QTest::addColumn<bool>("withReporter");
    QTest::newRow("to the error reporter") << true;
    QTest::newRow("no reporter: to the log only") << false;
}

// The position timer's tick comes from the event loop: a player error must end there, never leave
// through Qt.
void GreetingControlTest::aTickThatFailsIsReportedAndTheTimerRunsOn()
{
    QFETCH(bool, withReporter);
    // Only the video side is replaced. The shared audio player is passed but not driven, since the
    // kind is Video.
    SilentVideoPlayer silent;
    RecordingReporter reporter;
    test::LogCapture log;
    // The second row passes no reporter, so the failure can only go to the log.
    GreetingControl c(Kind::Video, *m_audio, silent, withReporter ? &reporter : nullptr);
    c.setBarMaximum(MovieFrames);
    c.play();
    const QString text = QStringLiteral("Видеопроигрыватель не отвечает.");
    // Waits for a warning under the kvq.greeting category carrying the player's text, and dumps
    // the captured log if it never comes.
    QTRY_VERIFY2_WITH_TIMEOUT(log.has(QtWarningMsg, QStringLiteral("kvq.greeting"), {text}),
                              log.dump().c_str(), 5000);
    if (withReporter) {
        QTRY_VERIFY_WITH_TIMEOUT(!reporter.texts.isEmpty(), 5000);
        QCOMPARE(reporter.texts.first(), text);
    }
    // The failed tick must not stop the timer.
    QVERIFY(c.timerActive());
    // The next ticks fail the same way and are handled the same way.
    const auto failures = [&] {
        return std::count_if(log.messages().begin(), log.messages().end(),
                             [&](const test::LogCapture::Message& m) { return m.text.contains(text); });
    };
    const auto before = failures();
    QTRY_VERIFY_WITH_TIMEOUT(failures() > before, 5000);
    // Every position read failed, so the bar never left 0.
    QCOMPARE(c.barPosition(), 0);
}

// Returns a new instance; the pointer goes to the caller.
QObject* makeGreetingControlTest()
{
    return new GreetingControlTest;
}

#include "GreetingControlTest.moc"
