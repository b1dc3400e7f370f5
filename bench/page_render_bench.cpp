// Rendering a page (reading it from the package, decoding it and putting in the reader's name and the
// picture addresses) against a page switch measured in the same run: a click on a link until the next
// page and its pictures have loaded, through the page viewer. Prints the render time of pages of
// 10 KB, 100 KB and 1 MB per KB, which should stay flat as pages grow, and the 100 KB page's render
// time over the page switch (goal: at most 0.02). Needs a display: run it under xvfb-run.

#include "BenchStats.h"
#include "PageSwitch.h"
#include "core/package/Cp1251.h"
#include "core/package/Package.h"
#include "core/package/PackageWriter.h"
#include "core/package/Resources.h"
#include "core/viewer/PageRenderer.h"
#include "shell/platform/WebEngineSetup.h"
#include "shell/web/ResSchemeHandler.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace kvq;

namespace {

// Text as the edition's pages have it: Russian paragraphs, a picture every few paragraphs, the
// reader's name now and then, links between pages.
QByteArray makePage(qsizetype size)
{
    QString html =
        QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                       "charset=windows-1251\"><title>Глава</title></head><body background=\"im105\">\r\n");
    for (int i = 0; html.size() < size - 40; ++i) {
        html += QStringLiteral(
                    "<p>Уважаемый читатель, эта страница книги рассказывает о главном; абзац %1.</p>\r\n")
                    .arg(i);
        if (i % 6 == 0)
            html +=
                QStringLiteral("<p align=\"center\"><img src=\"im%1\" width=\"300\" height=\"200\"></p>\r\n")
                    .arg(i % 110, 3, 10, QLatin1Char('0'));
        if (i % 15 == 0)
            html +=
                QStringLiteral("<p><KvqUser>, перейдите <a href=\"p%1\">дальше</a>.</p>\r\n").arg(i % 19 + 1);
    }
    html += QStringLiteral("</body></html>\r\n");
    return cp1251::encode(html);
}

// The time this thread has run, so that what other programs on the machine do while a page renders
// is not counted as the render's.
double threadMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// One page of the given size in a package of its own, rendered as the navigation handler renders it.
class RenderedPage {
public:
    RenderedPage(qsizetype size, int runs)
        : m_package(Package::fromBytes(packageOf(makePage(size)), "bench")), m_resources(m_package),
          m_runs(runs)
    {
    }

    qsizetype storedSize() const { return m_resources.pageBytes(pageName).size(); }

    // The median over `m_runs` renderings, in microseconds.
    double renderMicros(qsizetype& sink) const
    {
        std::vector<double> times;
        times.reserve(std::size_t(m_runs));
        for (int r = 0; r < m_runs; ++r) {
            const double start = threadMicros();
            const QString text = PageRenderer(readerName, bookPath).render(m_resources.pageBytes(pageName));
            times.push_back(threadMicros() - start);
            sink += text.size();
        }
        return bench::median(std::move(times));
    }

private:
    static QByteArray packageOf(const QByteArray& page)
    {
        PackageWriter writer;
        writer.setEditionId("kvq-bench");
        writer.add(ResourceType::number(RT_HTML), "P1", 0, page);
        return writer.build();
    }

    static inline const QString readerName = QStringLiteral("Мария Ивановна");
    static inline const QString bookPath = QStringLiteral("/home/reader/Книги/book");
    static inline const QString pageName = QStringLiteral("p1"); // as the handler has it, from the address

    Package m_package;
    Resources m_resources;
    int m_runs;
};

} // namespace

int main(int argc, char** argv)
{
    platform::prepareWebEngine();
    ResSchemeHandler::registerSchemes();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString bookPath = dir.filePath("book");
    bench::writeTwoPageBook(bookPath, dir.path());
    bench::ViewerPageSwitch viewer(bookPath);
    if (!viewer.showFirstPage()) {
        std::fprintf(stderr, "the first page did not load\n");
        return 1;
    }

    struct Size {
        const char* label;
        RenderedPage page;
        std::vector<double> micros;
    };
    Size sizes[] = {{"10 KB", RenderedPage(10 * 1024, 200), {}},
                    {"100 KB", RenderedPage(100 * 1024, 30), {}},
                    {"1 MB", RenderedPage(1024 * 1024, 5), {}}};
    constexpr std::size_t goalSize = 1; // the 100 KB page, which the goal is about

    constexpr int warmUp = 5;
    constexpr int rounds = 9;
    constexpr int clicksPerRound = 6;
    int nextPage = 2; // the pages link to each other, from page 1 on
    for (int i = 0; i < warmUp; ++i, nextPage = 3 - nextPage)
        viewer.clickNext(nextPage);

    // Interleaved rounds, and the ratio taken within each round: the machine is shared, and its
    // speed drifts over seconds.
    qsizetype sink = 0;
    std::vector<double> switches;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> roundSwitches;
        for (int i = 0; i < clicksPerRound; ++i, nextPage = 3 - nextPage)
            roundSwitches.push_back(viewer.clickNext(nextPage));
        switches.insert(switches.end(), roundSwitches.begin(), roundSwitches.end());
        for (Size& size : sizes)
            size.micros.push_back(size.page.renderMicros(sink));
        ratios.push_back(sizes[goalSize].micros.back() / bench::median(roundSwitches));
    }

    std::printf("page render (package lookup, line ends, decoding, substitutions) against a page switch\n"
                "(link click to the next 20 KB page and its 3 pictures loaded, through the viewer), "
                "medians of %d rounds:\n",
                rounds);
    std::printf("  page switch %8.1f us\n", bench::median(switches));
    double fewestPerKb = 0;
    double mostPerKb = 0;
    for (Size& size : sizes) {
        const double micros = bench::median(size.micros);
        const double perKb = micros / (double(size.page.storedSize()) / 1024.0);
        fewestPerKb = fewestPerKb == 0 ? perKb : std::min(fewestPerKb, perKb);
        mostPerKb = std::max(mostPerKb, perKb);
        std::printf("  %-6s  render %8.1f us  %6.3f us/KB\n", size.label, micros, perKb);
    }
    std::printf("  render(100 KB) / page switch %.4f (goal <= 0.02)\n", bench::median(ratios));
    std::printf("  us/KB, largest over smallest of the three sizes %.2f (linear: close to 1)\n",
                mostPerKb / fewestPerKb);
    return sink > 0 ? 0 : 1;
}
