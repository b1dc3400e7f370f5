// Following a link to the next page: through the page viewer (the click reported to the navigation
// handler, the page read from the book, rendered and written into the one document, its pictures
// served by the res scheme) against a bare QWebEngineView following the same link between the same
// pages kept as files. Prints the medians and their ratio (goal: at most 1.0). Run it under xvfb-run.

#include "core/package/Cp1251.h"
#include "core/package/Package.h"
#include "core/package/PackageWriter.h"
#include "core/package/Resources.h"
#include "core/platform/ErrorReporter.h"
#include "core/state/ReadingState.h"
#include "core/viewer/NavigationHandler.h"
#include "core/viewer/PageRenderer.h"
#include "shell/platform/DesktopServices.h"
#include "shell/platform/WebEngineSetup.h"
#include "shell/web/ResSchemeHandler.h"
#include "shell/web/WebViewAdapter.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kvq;

namespace {

constexpr int Pictures = 3;

class PrintingReporter : public ErrorReporter {
public:
    void report(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
};

QByteArray jpeg(int seed)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 40 % 360, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QString loadedTitle(int number)
{
    return QStringLiteral("page %1 loaded").arg(number);
}

// A page of about 20 KB with three pictures and a link to the other page. `link` and `picture` give
// how the page names the other page and its pictures: by resource name in the book, by file name on
// disk. When the page and its pictures have loaded, its title says so.
QByteArray pageText(int number, const QString& link, const QString& pictureSuffix)
{
    QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                  "charset=windows-1251\"><script>addEventListener('load', function () "
                                  "{ document.title = '%3'; });</script></head><body><h1>Страница %1</h1>"
                                  "<a id=\"next\" href=\"%2\">дальше</a>")
                       .arg(number)
                       .arg(link, loadedTitle(number));
    for (int i = 0; i < Pictures; ++i)
        html += QStringLiteral("<img src=\"im%1%2\">")
                    .arg(number * 10 + i, 3, 10, QLatin1Char('0'))
                    .arg(pictureSuffix);
    for (int i = 0; html.size() < 20 * 1024; ++i)
        html +=
            QStringLiteral("<p>Абзац %1 этой страницы: текст книги о самом главном для читателя.</p>").arg(i);
    return cp1251::encode(html + QStringLiteral("</body></html>"));
}

// Clicks the page's link and waits until the next page and its pictures have loaded, as the page's
// own load event reports it; microseconds. The engine's load signal is not used: after a link that
// the view cancels and replaces with a load of its own, it now and then reports the load as aborted
// although the page goes on to load in full.
double clickNext(QWebEnginePage* page, int nextPage, const char* side)
{
    QEventLoop loop;
    const QString expected = loadedTitle(nextPage);
    const auto connection =
        QObject::connect(page, &QWebEnginePage::titleChanged, &loop, [&](const QString& title) {
            if (title == expected)
                loop.quit();
        });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    page->runJavaScript(QStringLiteral("document.getElementById('next').click()"));
    loop.exec();
    const double micros = double(timer.nsecsElapsed()) / 1000.0;
    QObject::disconnect(connection);
    if (page->title() != expected) {
        std::fprintf(stderr, "%s: page %d did not load\n", side, nextPage);
        std::exit(1);
    }
    return micros;
}

bool waitLoaded(QWebEnginePage* page)
{
    QEventLoop loop;
    bool ok = false;
    QObject::connect(page, &QWebEnginePage::loadFinished, &loop, [&](bool finished) {
        ok = finished;
        if (finished)
            loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return ok;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    platform::prepareWebEngine();
    ResSchemeHandler::registerSchemes();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString bookPath = dir.filePath("book");
    PackageWriter writer;
    writer.setEditionId("kvq-bench");
    for (int number : {1, 2}) {
        writer.add(ResourceType::number(RT_HTML), QStringLiteral("P%1").arg(number), 0,
                   pageText(number, QStringLiteral("p%1").arg(3 - number), QString()));
        for (int i = 0; i < Pictures; ++i) {
            const int id = number * 10 + i;
            writer.add(ResourceType::number(RT_HTML), QStringLiteral("IM%1").arg(id, 3, 10, QLatin1Char('0')),
                       0, jpeg(id));
            QFile picture(dir.filePath(QStringLiteral("im%1.jpg").arg(id, 3, 10, QLatin1Char('0'))));
            picture.open(QIODevice::WriteOnly);
            picture.write(jpeg(id));
        }
        QFile file(dir.filePath(QStringLiteral("p%1.html").arg(number)));
        file.open(QIODevice::WriteOnly);
        file.write(pageText(number, QStringLiteral("p%1.html").arg(3 - number), QStringLiteral(".jpg")));
    }
    {
        QFile book(bookPath);
        book.open(QIODevice::WriteOnly);
        book.write(QByteArray(64 * 1024, '\x7f') + writer.build());
    }
    const Package package = Package::open(bookPath);
    const Resources resources(package);

    // The viewer as the main window wires it.
    QWebEngineView viewerView;
    PrintingReporter reporter;
    DesktopServices desktop;
    ResSchemeHandler res(package, bookPath);
    WebViewAdapter adapter(viewerView, res, desktop, reporter);
    ReadingState reading;
    reading.setReaderName(QStringLiteral("Мария"));
    NavigationHandler handler(resources, reading, [&bookPath] { return bookPath; }, adapter, {});
    adapter.setBeforeNavigate(
        [&handler](QString& url, bool& cancel) { handler.beforeNavigate(url, cancel); });

    // The reference: a bare view with a profile of its own, as the adapter has.
    QWebEngineView bareView;
    QWebEngineProfile bareProfile;
    QWebEnginePage barePage(&bareProfile);
    bareView.setPage(&barePage);

    for (QWebEngineView* view : {&viewerView, &bareView}) {
        view->resize(1024, 768);
        view->show();
    }
    adapter.navigate(QStringLiteral("about:blank"));
    adapter.navigate(PageRenderer::resourceAddress(bookPath, QStringLiteral("P1")));
    const bool viewerReady = waitLoaded(adapter.page());
    barePage.load(QUrl::fromLocalFile(dir.filePath("p1.html")));
    if (!viewerReady || !waitLoaded(&barePage)) {
        std::fprintf(stderr, "the first pages did not load\n");
        return 1;
    }

    constexpr int warmUp = 5;
    constexpr int clicks = 60;
    std::vector<double> viewerTimes;
    std::vector<double> bareTimes;
    // Interleaved, so that machine noise hits both alike.
    for (int i = 0; i < warmUp + clicks; ++i) {
        const int nextPage = i % 2 == 0 ? 2 : 1; // the pages link to each other, from page 1 on
        const double viewer = clickNext(adapter.page(), nextPage, "page viewer");
        const double bare = clickNext(&barePage, nextPage, "bare view");
        if (i >= warmUp) {
            viewerTimes.push_back(viewer);
            bareTimes.push_back(bare);
        }
    }
    const double viewer = median(viewerTimes);
    const double bare = median(bareTimes);
    std::printf("link click to next page loaded (20 KB page, %d JPEG pictures), median of %d:\n", Pictures,
                clicks);
    std::printf("  page viewer %8.1f us   bare view over files %8.1f us   ratio %.2f (goal <= 1.0)\n", viewer,
                bare, viewer / bare);
    return 0;
}
