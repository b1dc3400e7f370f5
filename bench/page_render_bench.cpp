// Rendering a page (reading it from the package, decoding it and putting in the reader's name and the
// picture addresses) against a plain copy of the same bytes, for pages of 10 KB, 100 KB and 1 MB.
// Prints per size the median over rounds of the ratio within a round (goal: at most 5) and the time
// per KB, which should stay flat as pages grow. The reader's name is Russian, so the page goes in one pass; a
// Latin name that could take part in a match sends it row by row, which is shown beside it.

#include "core/package/Cp1251.h"
#include "core/package/Package.h"
#include "core/package/PackageWriter.h"
#include "core/package/Resources.h"
#include "core/viewer/PageRenderer.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename F> double medianMicros(int runs, F&& work)
{
    std::vector<double> times;
    times.reserve(std::size_t(runs));
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    return median(std::move(times));
}

} // namespace

int main()
{
    struct Size {
        const char* label;
        qsizetype bytes;
        int runs;
    };
    const Size sizes[] = {{"10 KB", 10 * 1024, 2000}, {"100 KB", 100 * 1024, 300}, {"1 MB", 1024 * 1024, 40}};
    const QString readerName = QStringLiteral("Мария Ивановна");
    const QString latinName = QStringLiteral("Maria");
    const QString bookPath = QStringLiteral("/home/reader/Книги/book");
    qsizetype sink = 0;

    std::printf(
        "page render (load + line ends + decoding + substitutions) vs plain copy of the same bytes\n");
    for (const Size& size : sizes) {
        PackageWriter writer;
        writer.setEditionId("kvq-bench");
        writer.add(ResourceType::number(RT_HTML), "P1", 0, makePage(size.bytes));
        const Package package = Package::fromBytes(writer.build(), "bench");
        const Resources resources(package);
        const QByteArrayView stored = package.data(*package.find(ResourceType::number(RT_HTML), u"P1"));

        // Made once, as the navigation handler keeps its renderer while the name and the path stay.
        const PageRenderer renderer(readerName, bookPath);
        const PageRenderer rowByRowRenderer(latinName, bookPath);
        const QString pageName = QStringLiteral("p1"); // as the handler has it, from the address
        // Interleaved rounds, and the ratio taken within each round: the machine's speed drifts
        // over seconds, and a slow spell hits the decoding harder than the copy.
        constexpr int rounds = 9;
        std::vector<double> copy, render, rowByRow, ratio, rowByRowRatio;
        for (int round = 0; round < rounds; ++round) {
            copy.push_back(medianMicros(size.runs, [&] {
                const QByteArray bytes(stored.data(), stored.size());
                sink += bytes.size();
            }));
            render.push_back(medianMicros(size.runs, [&] {
                const QString text = renderer.render(resources.pageBytes(pageName));
                sink += text.size();
            }));
            rowByRow.push_back(medianMicros(size.runs, [&] {
                const QString text = rowByRowRenderer.render(resources.pageBytes(pageName));
                sink += text.size();
            }));
            ratio.push_back(render.back() / copy.back());
            rowByRowRatio.push_back(rowByRow.back() / copy.back());
        }
        const double kilobytes = double(stored.size()) / 1024.0;
        std::printf("  %-6s  copy %7.2f us  render %7.2f us  ratio %5.2f (goal <= 5)  %5.3f us/KB  |  "
                    "row by row %8.1f us  ratio %6.1f  %5.2f us/KB\n",
                    size.label, median(copy), median(render), median(ratio), median(render) / kilobytes,
                    median(rowByRow), median(rowByRowRatio), median(rowByRow) / kilobytes);
    }
    return sink > 0 ? 0 : 1;
}
