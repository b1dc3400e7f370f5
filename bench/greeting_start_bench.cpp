// The delay from the play command to the greeting's position starting to move, through the shell's
// players against the player each stands on, measured in the same run:
//   audio: the shell's audio player against a bare GStreamer playbin on the same recording;
//   video: the shell's video player (play, then the current frame asked through the page) against
//          the same calls made to the Flash player's element directly in its page.
// Prints the medians and their ratios (goal: at most 1.2). Run it under xvfb-run.

#include "BenchStats.h"
#include "BookBuilder.h"
#include "core/package/Package.h"
#include "core/package/PackageStream.h"
#include "core/package/PlayerFiles.h"
#include "shell/platform/GstAudioPlayer.h"
#include "shell/platform/RuffleVideoPlayer.h"
#include "shell/platform/WebEngineSetup.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gst/gst.h>
#include <vector>

using namespace kvq;

namespace {

constexpr int Rounds = 15;
constexpr int GiveUpMs = 5000;

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Milliseconds from start() until moved() holds, polling the event loop every millisecond.
double measure(const std::function<void()>& start, const std::function<bool()>& moved)
{
    QElapsedTimer clock;
    clock.start();
    start();
    while (!moved()) {
        if (clock.elapsed() > GiveUpMs)
            return GiveUpMs;
        spin(1);
    }
    return bench::millis(clock);
}

QVariant runScript(QWebEnginePage* page, const QString& script)
{
    QEventLoop wait;
    QVariant result;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        wait.quit();
    });
    wait.exec();
    return result;
}

void report(const char* what, const std::vector<double>& ours, const std::vector<double>& reference)
{
    const double a = bench::median(ours);
    const double b = bench::median(reference);
    std::printf("%-6s shell %8.1f ms   reference %8.1f ms   ratio %.2f\n", what, a, b, b > 0 ? a / b : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    platform::prepareWebEngine();
    QApplication app(argc, argv);
    const QString recording = QStringLiteral(KVQ_EDITIONS_DIR "/sample/Audiopr.mp3");
    const QString movie = QStringLiteral(KVQ_EDITIONS_DIR "/video/Videopr.swf");

    platform::GstAudioPlayer audio;
    audio.open(recording);
    // The reference: the framework's own player, prerolled and paused, as the shell's stands.
    gst_init(nullptr, nullptr);
    GstElement* bare = gst_element_factory_make("playbin", nullptr);
    gchar* uri = gst_filename_to_uri(QFile::encodeName(recording).constData(), nullptr);
    g_object_set(bare, "uri", uri, nullptr);
    g_free(uri);
    gst_element_set_state(bare, GST_STATE_PAUSED);
    gst_element_get_state(bare, nullptr, nullptr, GST_CLOCK_TIME_NONE);
    // In nanoseconds; the shell's player counts whole milliseconds, so the position it reports moves
    // once the reference's has passed its first.
    const auto barePosition = [bare] {
        gint64 at = 0;
        return gst_element_query_position(bare, GST_FORMAT_TIME, &at) ? at : 0;
    };
    const auto bareToStart = [bare] {
        gst_element_set_state(bare, GST_STATE_PAUSED);
        gst_element_seek_simple(bare, GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
        gst_element_get_state(bare, nullptr, nullptr, GST_CLOCK_TIME_NONE);
    };
    spin(500);

    std::vector<double> ours;
    std::vector<double> reference;
    for (int round = 0; round < Rounds; ++round) {
        audio.stop();
        audio.setPosition(0);
        spin(100);
        ours.push_back(measure([&] { audio.play(); }, [&] { return audio.position() > 0; }));
        audio.stop();
        bareToStart();
        spin(100);
        reference.push_back(measure([&] { gst_element_set_state(bare, GST_STATE_PLAYING); },
                                    [&] { return barePosition() >= GST_MSECOND; }));
        bareToStart();
    }
    gst_element_set_state(bare, GST_STATE_NULL);
    gst_object_unref(bare);
    report("audio", ours, reference);

    // The player as a video edition's book carries it.
    QByteArray packageBytes;
    QBuffer buffer(&packageBytes);
    buffer.open(QIODevice::WriteOnly);
    PackageStream stream(buffer);
    builder::BookBuilder::writePlayer(stream, QStringLiteral(KVQ_PLAYER_DIR));
    stream.finish(QStringLiteral("greeting-bench"));
    const Package package = Package::fromBytes(packageBytes, QStringLiteral("player"));
    const PlayerFiles playerFiles(&package);
    platform::RuffleVideoPlayer video(playerFiles);
    video.view()->setGeometry(0, 0, 400, 300);
    video.view()->show();
    video.loadMovie(movie);
    if (!video.frameControlled()) {
        std::fprintf(stderr, "the movie answers no frame commands\n");
        return 1;
    }
    QWebEnginePage* page = video.view()->page();
    ours.clear();
    reference.clear();
    for (int round = 0; round < Rounds; ++round) {
        video.gotoFrame(0);
        spin(100);
        ours.push_back(measure([&] { video.play(); }, [&] { return video.currentFrame() > 0; }));
        video.gotoFrame(0);
        spin(100);
        reference.push_back(
            measure([&] { runScript(page, QStringLiteral("kvq.player.kvqPlay(); true")); },
                    [&] { return runScript(page, QStringLiteral("kvq.player.kvqFrame()")).toInt() > 1; }));
    }
    video.stop();
    report("video", ours, reference);
    return 0;
}
