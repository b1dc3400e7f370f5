// The audio greeting's player on the real recording of the sample edition, with no sound device.

#include "shell/platform/GstAudioPlayer.h"

#include "core/platform/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kvq;
using Mode = AudioPlayer::Mode;

namespace {
const QString Recording = QStringLiteral(KVQ_EDITIONS_DIR "/sample/Audiopr.mp3");
}

class GstAudioPlayerTest : public QObject {
    Q_OBJECT
private slots:
    void openRejectsWhatIsNotARecording_data();
    void openRejectsWhatIsNotARecording();
    void commandsNeedAnOpenRecording();
    void openedRecordingStandsAtItsStart();
    void playMovesThePositionInRealTime();
    void stopKeepsThePositionAndPlayGoesOnFromIt();
    void pauseCommandPausesAndResumes();
    void playingToTheEndStopsThereAndPlayStartsAgain();
    void seekWhileStoppedIsWherePlayStarts();
    void openingAgainAndAgainAnswersEveryTime();

private:
    static void playFor(AudioPlayer& player, int ms)
    {
        player.play();
        QTest::qWait(ms);
    }
};

void GstAudioPlayerTest::openRejectsWhatIsNotARecording_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("файл не найден");
    QTest::newRow("empty") << QByteArray("") << QStringLiteral("файл пуст");
    QTest::newRow("text") << QByteArray("Это не запись, а текст.\n").repeated(200)
                          << QStringLiteral("это не запись MP3");
    QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(4000, '\x11')
                             << QStringLiteral("это не запись MP3");
}

void GstAudioPlayerTest::openRejectsWhatIsNotARecording()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Audiopr.mp3"));
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    platform::GstAudioPlayer player;
    player.open(Recording); // a good recording first: a failed open leaves nothing open
    try {
        player.open(path);
        QFAIL("opened");
    } catch (const Error& e) {
        QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QDir::toNativeSeparators(path)), qPrintable(e.text()));
    }
    QVERIFY(!player.isOpen());
    QCOMPARE(player.mode(), Mode::NotOpen);
}

void GstAudioPlayerTest::commandsNeedAnOpenRecording()
{
    platform::GstAudioPlayer player;
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"play", [&] { player.play(); }},           {"stop", [&] { player.stop(); }},
        {"pause", [&] { player.pause(); }},         {"setPosition", [&] { player.setPosition(10); }},
        {"length", [&] { (void)player.length(); }},
    };
    for (const auto& [name, command] : commands) {
        bool raised = false;
        try {
            command();
        } catch (const Error&) {
            raised = true;
        }
        QVERIFY2(raised, name);
    }
}

void GstAudioPlayerTest::openedRecordingStandsAtItsStart()
{
    platform::GstAudioPlayer player;
    player.open(Recording);
    QCOMPARE(player.mode(), Mode::Stopped);
    QCOMPARE(player.position(), 0);
    // The sample greeting lasts about eight seconds; the length is known before anything plays.
    QVERIFY2(player.length() > 7500 && player.length() < 8800, qPrintable(QString::number(player.length())));
}

void GstAudioPlayerTest::playMovesThePositionInRealTime()
{
    platform::GstAudioPlayer player;
    player.open(Recording);
    player.play();
    QCOMPARE(player.mode(), Mode::Playing);
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, 3000);
    const qint64 start = player.position();
    QTest::qWait(1000);
    const qint64 moved = player.position() - start;
    QVERIFY2(moved > 600 && moved < 1500, qPrintable(QString::number(moved)));
}

void GstAudioPlayerTest::stopKeepsThePositionAndPlayGoesOnFromIt()
{
    platform::GstAudioPlayer player;
    player.open(Recording);
    playFor(player, 900);
    player.stop();
    QCOMPARE(player.mode(), Mode::Stopped);
    const qint64 stoppedAt = player.position();
    QVERIFY(stoppedAt > 300);
    QTest::qWait(400);
    QCOMPARE(player.position(), stoppedAt);
    player.stop(); // stopping again changes nothing
    QCOMPARE(player.position(), stoppedAt);
    player.play();
    QTest::qWait(300);
    QVERIFY2(player.position() >= stoppedAt, qPrintable(QString::number(player.position())));
    QVERIFY(player.position() < stoppedAt + 1200);
}

void GstAudioPlayerTest::pauseCommandPausesAndResumes()
{
    platform::GstAudioPlayer player;
    player.open(Recording);
    player.pause(); // stopped: nothing happens
    QCOMPARE(player.mode(), Mode::Stopped);
    playFor(player, 600);
    player.pause();
    QCOMPARE(player.mode(), Mode::Paused);
    const qint64 pausedAt = player.position();
    QTest::qWait(300);
    QCOMPARE(player.position(), pausedAt);
    player.pause();
    QCOMPARE(player.mode(), Mode::Playing);
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > pausedAt + 100, 3000);
    player.stop();
    player.pause(); // stopped again: the pause command does not start it
    QCOMPARE(player.mode(), Mode::Stopped);
}

void GstAudioPlayerTest::playingToTheEndStopsThereAndPlayStartsAgain()
{
    platform::GstAudioPlayer player;
    player.open(Recording);
    player.setPosition(player.length() - 400);
    player.play();
    QTRY_COMPARE_WITH_TIMEOUT(player.mode(), Mode::Stopped, 5000);
    QCOMPARE(player.position(), player.length());
    player.play();
    QCOMPARE(player.mode(), Mode::Playing);
    QTest::qWait(300);
    QVERIFY2(player.position() < 1500, qPrintable(QString::number(player.position())));
}

void GstAudioPlayerTest::seekWhileStoppedIsWherePlayStarts()
{
    platform::GstAudioPlayer player;
    player.open(Recording);
    player.setPosition(5000);
    QCOMPARE(player.position(), 5000);
    QCOMPARE(player.mode(), Mode::Stopped);
    player.setPosition(player.length() + 5000); // beyond the end: at the end
    QCOMPARE(player.position(), player.length());
    player.setPosition(4000);
    player.play();
    QTest::qWait(300);
    QVERIFY2(player.position() >= 4000 && player.position() < 5500,
             qPrintable(QString::number(player.position())));
}

// Opening while the media framework's threads still set the last recording up: a player that
// shares a lock with them can hang the book here.
void GstAudioPlayerTest::openingAgainAndAgainAnswersEveryTime()
{
    for (int round = 0; round < 25; ++round) {
        platform::GstAudioPlayer player;
        player.open(Recording);
        player.play();
        QTest::qWait(round % 5 * 10);
        player.open(Recording);
        QCOMPARE(player.mode(), Mode::Stopped);
        QCOMPARE(player.position(), 0);
        player.setPosition(round * 100);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > round * 100, 3000);
    }
}

QObject* makeGstAudioPlayerTest()
{
    return new GstAudioPlayerTest;
}

#include "GstAudioPlayerTest.moc"
