// The video greeting from the reader's click to its first frame on the screen, through a running book,
// against a bare QWebEngineView that loads the same player and movie from files, in the same run:
//   cold: the first click right after the start page has loaded, before the book has done anything
//         for its greeting; reference: a new view (a new engine profile, so a new page process) that
//         loads the player page, the player and the movie;
//   warm: the click once the book has loaded its player ahead, while the reader reads; reference: a
//         view that has the player page and the player loaded already, and loads the movie.
// The first frame is read off the screen: the middle pixel of the movie's place showing the movie's
// first colours (red). The book's window counts as shown once its title strip is on the screen, read
// off the X server by a thread of its own, so that whatever the book's interface thread does next
// (it runs this bench's polls too) does not make the window look later than it came.
// Also prints, for the cold reference, where the time goes inside the page. Run it under
// tests/run-isolated --display (a fresh HOME: the book's reader settings are its own).

#include "BenchStats.h"
#include "BookBuilder.h"
#include "EditionFolder.h"
#include "core/platform/ShellFolders.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/platform/WebEngineSetup.h"
#include "shell/web/DocumentSchemeHandler.h"
#include "shell/web/ResSchemeHandler.h"
#include "shell/windows/GreetingWindow.h"
#include "shell/windows/MainWindow.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMetaEnum>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

using namespace kvq;

namespace {

constexpr int GiveUpMs = 30000;

bool waitFor(const std::function<bool()>& done, int limitMs = GiveUpMs);

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits until `done` holds, polling every 2 ms; false after the limit.
bool waitFor(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        spin(2);
    }
    return true;
}

// The page's answer; invalid when none comes within 5 s. A late answer lands in a place of its own.
QVariant runScript(QWebEnginePage* page, const QString& script)
{
    const auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [answer](const QVariant& value) { *answer = value; });
    waitFor([&] { return answer->has_value(); }, 5000);
    return answer->value_or(QVariant());
}

// The movie's first frames are red to orange; nothing else the greeting or the book shows there is.
bool showsTheMovie(const QWidget* place)
{
    const QPoint centre = place->mapToGlobal(place->rect().center());
    const QColor c =
        place->screen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0).toHsv();
    if (qEnvironmentVariableIsSet("KVQ_BENCH_TRACE"))
        std::fprintf(stderr, "%d,%d %s\n", centre.x(), centre.y(), qPrintable(c.name()));
    return c.hsvSaturation() > 120 && c.value() > 80 && (c.hsvHue() < 45 || c.hsvHue() > 340);
}

bool onScreen(const QWidget* w)
{
    return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

// With KVQ_BENCH_EVENTS set, what the book's process does between the click and the window, in ms
// since the click: each window-system and painting event as it is delivered, and each render of a
// view drawn through Qt Quick (the page views). The click's moment is printed on the monotonic
// clock too, to find the same stretch in a profile taken with `perf record -k CLOCK_MONOTONIC`.
class EventTrace : public QObject {
public:
    void start()
    {
        m_clock.start();
        m_on = true;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        qInfo("click at %lld.%09ld monotonic", static_cast<long long>(now.tv_sec), now.tv_nsec);
    }
    void stop() { m_on = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        static const QSet<QEvent::Type> traced = {
            QEvent::Paint,
            QEvent::UpdateRequest,
            QEvent::Expose,
            QEvent::Show,
            QEvent::FocusIn,
            QEvent::MouseButtonPress,
            QEvent::MouseButtonRelease,
            QEvent::WindowActivate,
        };
        const bool render = event->type() == QEvent::Timer && watched->inherits("QQuickWidget");
        if (!m_on || !(traced.contains(event->type()) || render))
            return false;
        const QObject* parent = watched->parent();
        qInfo("%8.2f %-18s %s %s in %s", bench::millis(m_clock),
              render ? "render" : QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type()),
              watched->metaObject()->className(), qPrintable(watched->objectName()),
              parent ? qPrintable(parent->objectName()) : "-");
        return false;
    }

private:
    QElapsedTimer m_clock;
    bool m_on = false;
};

EventTrace* trace = nullptr;

// Watches one pixel of the screen from a thread of its own, over its own connection to the X server,
// so that the moment a colour appears there is read as the server has it, whatever the book's
// interface thread is busy with meanwhile. Times in ms from the given start.
class PixelWatch {
public:
    PixelWatch(QPoint at, QColor colour, QElapsedTimer since)
        : m_thread([this, at, colour, since] { watch(at, colour, since); })
    {
    }
    ~PixelWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    // When the colour came, or a negative number when it has not (yet).
    double seenAt() const { return m_seenAt; }

private:
    void watch(QPoint at, QColor colour, QElapsedTimer since)
    {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        while (!m_stop && since.elapsed() < GiveUpMs) {
            xcb_get_image_reply_t* image =
                xcb_get_image_reply(connection,
                                    xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                                                  int16_t(at.x()), int16_t(at.y()), 1, 1, ~0u),
                                    nullptr);
            if (image && xcb_get_image_data_length(image) >= 4) {
                const uint8_t* bgrx = xcb_get_image_data(image);
                if (std::abs(bgrx[2] - colour.red()) <= 2 && std::abs(bgrx[1] - colour.green()) <= 2 &&
                    std::abs(bgrx[0] - colour.blue()) <= 2) {
                    m_seenAt = bench::millis(since);
                    std::free(image);
                    break;
                }
            }
            std::free(image);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        xcb_disconnect(connection);
    }

    std::atomic<bool> m_stop = false;
    std::atomic<double> m_seenAt = -1;
    std::thread m_thread;
};

struct Figures {
    std::vector<double> window;
    std::vector<double> frame;
};

// The player's files and the movie as plain files, and a page that loads them as the book's player
// page does, with the same settings.
class ReferencePage {
public:
    ReferencePage()
    {
        const QDir player(QStringLiteral(KVQ_PLAYER_DIR));
        for (const QString& file : player.entryList(QDir::Files))
            QFile::copy(player.filePath(file), m_dir.filePath(file));
        QFile::copy(QStringLiteral(KVQ_EDITIONS_DIR "/video/Videopr.swf"),
                    m_dir.filePath(QStringLiteral("movie.swf")));
        QFile page(QStringLiteral(KVQ_SOURCE_DIR "/src/shell/platform/ruffle/player.html"));
        page.open(QIODevice::ReadOnly);
        QString html = QString::fromUtf8(page.readAll());
        const QString base = QUrl::fromLocalFile(m_dir.path() + u'/').toString();
        // The engine's fetch() refuses file addresses as it refuses the book's own scheme.
        html.replace(QStringLiteral("\"kvqplayer:\""), QStringLiteral("\"file:\""));
        html.replace(QStringLiteral("kvqplayer://ruffle/"), base);
        // Where the page spends its time, in milliseconds since the epoch.
        html.insert(html.indexOf(QStringLiteral("<script>")) + 8,
                    QStringLiteral("\n"
                                   "window.now = () => performance.timeOrigin + performance.now();\n"
                                   "window.marks = { navigation: performance.timeOrigin, script: now() };\n"
                                   "(function () {\n"
                                   "  const s = WebAssembly.instantiateStreaming;\n"
                                   "  WebAssembly.instantiateStreaming = async function (r, i) {\n"
                                   "    marks.compile = marks.compile || now();\n"
                                   "    const out = await s.call(WebAssembly, r, i);\n"
                                   "    marks.compiled = marks.compiled || now();\n"
                                   "    return out;\n"
                                   "  };\n"
                                   "})();\n"));
        html.replace(QStringLiteral("request.onload = function () {"),
                     QStringLiteral(
                         "request.onload = function () { if (url.endsWith('.wasm')) marks.fetched = now();"));
        QFile out(m_dir.filePath(QStringLiteral("player.html")));
        out.open(QIODevice::WriteOnly);
        out.write(html.toUtf8());
    }
    QUrl url() const { return QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("player.html"))); }
    QString movie() const
    {
        return QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("movie.swf"))).toString();
    }

private:
    QTemporaryDir m_dir;
};

struct ReferenceView {
    ReferenceView()
    {
        view.setPage(page);
        view.setGeometry(40, 40, 800, 600);
    }
    ~ReferenceView()
    {
        view.setPage(nullptr);
        delete page;
    }
    QWebEngineProfile profile;
    QWebEnginePage* page = new QWebEnginePage(&profile);
    QWebEngineView view;
};

// Loads the page into a new view; from the start to the view shown and to the first frame.
void referenceCold(const ReferencePage& files, Figures& figures, QString& phases)
{
    QElapsedTimer clock;
    clock.start();
    const double startedAt = double(QDateTime::currentMSecsSinceEpoch());
    ReferenceView r;
    r.page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    r.view.show();
    QObject::connect(r.page, &QWebEnginePage::loadFinished, [&] {
        r.page->runJavaScript(QStringLiteral("kvq.load('%1'); kvq.player.addEventListener('loadedmetadata', "
                                             "() => { marks.metadata = now(); })")
                                  .arg(files.movie()));
    });
    r.page->load(files.url());
    waitFor([&] { return onScreen(&r.view); });
    figures.window.push_back(bench::millis(clock));
    const bool shown = waitFor([&] { return showsTheMovie(&r.view); });
    figures.frame.push_back(shown ? bench::millis(clock) : GiveUpMs);
    const QVariantMap marks = runScript(r.page, QStringLiteral("marks")).toMap();
    const auto at = [&](const char* mark) {
        return QString::number(marks.value(QString::fromLatin1(mark)).toDouble() - startedAt, 'f', 0);
    };
    phases =
        QStringLiteral("navigation %1 ms, page script %2, player fetched %3, compile %4 to %5, "
                       "movie's frame count %6, first frame %7")
            .arg(at("navigation"), at("script"), at("fetched"), at("compile"), at("compiled"), at("metadata"))
            .arg(figures.frame.back(), 0, 'f', 0);
}

// A view with the player page loaded and a movie played once: the movie is taken off and loaded again.
void referenceWarm(ReferenceView& r, const ReferencePage& files, Figures& figures)
{
    runScript(r.page, QStringLiteral("document.getElementById('stage').innerHTML = ''; true"));
    waitFor([&] { return !showsTheMovie(&r.view); });
    QElapsedTimer clock;
    clock.start();
    r.page->runJavaScript(QStringLiteral("kvq.load('%1')").arg(files.movie()));
    figures.window.push_back(0);
    const bool shown = waitFor([&] { return showsTheMovie(&r.view); });
    figures.frame.push_back(shown ? bench::millis(clock) : GiveUpMs);
}

// Starts the book, waits for its start page, optionally until its player is loaded ahead, clicks the
// greeting's button and times the window and the first frame.
bool bookRound(ShellApplication& app, const QString& book, bool warm, Figures& figures)
{
    Shell shell(app, book);
    auto* pages = shell.mainWindow().findChild<QWebEngineView*>(QStringLiteral("wb"));
    bool startPage = false;
    QObject::connect(pages, &QWebEngineView::loadFinished, [&](bool ok) {
        startPage =
            startPage || (ok && pages->url().scheme() == QLatin1String(DocumentSchemeHandler::scheme));
    });
    shell.show();
    if (!waitFor([&] { return startPage; }))
        return false;
    GreetingWindow& greeting = shell.greetingWindow();
    if (warm) {
        auto* player = qobject_cast<QWebEngineView*>(greeting.videoView());
        const bool ready = waitFor([&] {
            return runScript(player->page(), QStringLiteral("!!(window.kvq && kvq.prepared)")).toBool();
        });
        if (!ready) {
            std::fprintf(stderr, "the book does not load its player ahead\n");
            return false;
        }
        spin(300); // the page process settles
    }
    auto* button = shell.mainWindow().findChild<QToolButton*>(QStringLiteral("mult"));
    QElapsedTimer clock;
    clock.start();
    if (trace)
        trace->start();
    QTest::mouseClick(button, Qt::LeftButton);
    // The window's title strip, where nothing of the book is that blue: read off the screen.
    const QWidget* strip = greeting.findChild<QWidget*>(QStringLiteral("Panel2"));
    const PixelWatch window(strip->mapToGlobal(QPoint(strip->width() - 50, 3)),
                            strip->palette().color(QPalette::Window), clock);
    const WId firstWindow = greeting.internalWinId();
    if (trace)
        qInfo("%8.2f click handled", bench::millis(clock));
    waitFor([&] { return window.seenAt() >= 0; });
    figures.window.push_back(window.seenAt() >= 0 ? window.seenAt() : GiveUpMs);
    if (trace) {
        qInfo("%8.2f window on the screen (read at %.2f)", window.seenAt(), bench::millis(clock));
        spin(100);
        trace->stop();
    }
    const bool shown = waitFor([&] { return showsTheMovie(greeting.videoView()); });
    figures.frame.push_back(shown ? bench::millis(clock) : GiveUpMs);
    // A window made anew (for a new kind of drawing surface) leaves the screen and comes back.
    if (trace && greeting.internalWinId() != firstWindow)
        qInfo("the greeting's window was made anew before its first frame");
    shell.mainWindow().close();
    spin(200);
    return shown;
}

void report(const char* what, const Figures& book, const Figures& reference)
{
    const double frame = bench::median(book.frame);
    const double referenceFrame = bench::median(reference.frame);
    std::printf(
        "%-5s click to window %7.1f ms   click to first frame %7.1f ms   reference %7.1f ms   ratio %.2f\n",
        what, bench::median(book.window), frame, referenceFrame,
        referenceFrame > 0 ? frame / referenceFrame : 0.0);
    std::printf("      book windows:");
    for (double v : book.window)
        std::printf(" %.0f", v);
    std::printf("   book frames:");
    for (double v : book.frame)
        std::printf(" %.0f", v);
    std::printf("   reference frames:");
    for (double v : reference.frame)
        std::printf(" %.0f", v);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    platform::prepareWebEngine();
    ResSchemeHandler::registerSchemes();
    ShellApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool coldOnly = arguments.contains(QStringLiteral("--cold"));
    const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    const int rounds = roundsAt < 0 ? 5 : std::max(1, arguments.value(roundsAt + 1).toInt());
    // A message from the book would wait for a reader: it is answered, and shown here.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                std::fprintf(stderr, "message: %s\n", qPrintable(box->text()));
                box->accept();
            }
        }
    });
    boxes.start(50);

    if (qEnvironmentVariableIsSet("KVQ_BENCH_EVENTS")) {
        trace = new EventTrace;
        app.installEventFilter(trace);
    }

    QSettings store(platform::readerSettingsFile(), QSettings::IniFormat);
    store.setValue(QStringLiteral("Name/Value"), QStringLiteral("Анна"));
    store.sync();

    // The video edition as a reader gets it (the shell part is the running program itself).
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("video-book"));
    {
        const builder::EditionFolder edition =
            builder::EditionFolder::scan(QStringLiteral(KVQ_EDITIONS_DIR "/video"));
        builder::BookBuilder builder(edition, builder::readEditionId(edition));
        builder.setPlayerFolder(QStringLiteral(KVQ_PLAYER_DIR));
        QFile file(book);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("\x7F"
                   "ELF stand-in for the shell program");
        file.write(builder.buildPackage());
    }
    const ReferencePage files;

    Figures bookCold, referenceColdFigures, bookWarm, referenceWarmFigures;
    QString phases;
    auto warmView = std::make_unique<ReferenceView>();
    for (int round = 0; round < rounds; ++round) {
        if (!bookRound(app, book, false, bookCold))
            std::fprintf(stderr, "cold round %d: no first frame\n", round);
        referenceCold(files, referenceColdFigures, phases);
        if (coldOnly)
            continue;
        if (!bookRound(app, book, true, bookWarm))
            std::fprintf(stderr, "warm round %d: no first frame\n", round);
        if (round == 0) {
            warmView->page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
            warmView->view.show();
            warmView->page->load(files.url());
            waitFor([&] { return runScript(warmView->page, QStringLiteral("!!window.kvq")).toBool(); });
            runScript(warmView->page, QStringLiteral("kvq.load('%1'); true").arg(files.movie()));
            waitFor([&] { return showsTheMovie(&warmView->view); });
        }
        referenceWarm(*warmView, files, referenceWarmFigures);
    }
    report("cold", bookCold, referenceColdFigures);
    std::printf("      reference page, last cold round: %s\n", qPrintable(phases));
    if (!coldOnly)
        report("warm", bookWarm, referenceWarmFigures);
    return 0;
}
