// Following a link to the next page: through the page viewer (the click reported to the navigation
// handler, the page read from the book, rendered and written into the one document, its pictures
// served by the res scheme) against a bare QWebEngineView following the same link between the same
// pages kept as files. Prints the medians and their ratio (goal: at most 1.0). Run it under xvfb-run.

#include "BenchStats.h"
#include "PageSwitch.h"
#include "shell/platform/WebEngineSetup.h"
#include "shell/web/ResSchemeHandler.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>
#include <vector>

using namespace kvq;

int main(int argc, char** argv)
{
    platform::prepareWebEngine();
    ResSchemeHandler::registerSchemes();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString bookPath = dir.filePath("book");
    bench::writeTwoPageBook(bookPath, dir.path());
    bench::ViewerPageSwitch viewer(bookPath);

    // The reference: a bare view with a profile of its own, as the adapter has.
    QWebEngineView bareView;
    QWebEngineProfile bareProfile;
    QWebEnginePage barePage(&bareProfile);
    bareView.setPage(&barePage);
    bareView.resize(1024, 768);
    bareView.show();

    const bool viewerReady = viewer.showFirstPage();
    barePage.load(QUrl::fromLocalFile(dir.filePath("p1.html")));
    if (!viewerReady || !bench::waitLoaded(&barePage)) {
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
        const double viewerTime = viewer.clickNext(nextPage);
        const double bareTime = bench::clickNext(&barePage, nextPage, "bare view");
        if (i >= warmUp) {
            viewerTimes.push_back(viewerTime);
            bareTimes.push_back(bareTime);
        }
    }
    const double viewerMedian = bench::median(viewerTimes);
    const double bareMedian = bench::median(bareTimes);
    std::printf("link click to next page loaded (20 KB page, 3 JPEG pictures), median of %d:\n", clicks);
    std::printf("  page viewer %8.1f us   bare view over files %8.1f us   ratio %.2f (goal <= 1.0)\n",
                viewerMedian, bareMedian, viewerMedian / bareMedian);
    return 0;
}
