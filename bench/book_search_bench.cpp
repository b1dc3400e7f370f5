// The book's search on a 2000-page, 100 MB book: the first search of a run, which builds the index
// (every page read from the book, its checksum checked, its shown text folded), and a search once
// the index stands. Reference, in the same run: one plain memmem over the same bytes for the same
// word, as stored. Goal: the first search at most 1 s on the build machine.

#include "BenchStats.h"
#include "core/package/Cp1251.h"
#include "core/package/Package.h"
#include "core/package/PackageWriter.h"
#include "core/package/Resources.h"
#include "core/viewer/BookSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace kvq;

namespace {

constexpr int Pages = 2000;
constexpr qsizetype PageBytes = 100 * 1024 * 1024 / Pages;

const char* const words[] = {"чай",      "зелёный",  "лист",     "вода",    "заварка", "чашка",  "утро",
                             "дорога",   "Китай",    "история",  "вкус",    "аромат",  "горный", "сбор",
                             "весенний", "урожай",   "традиция", "ёмкость", "ЧАЙНИК",  "пиала",  "церемония",
                             "мастер",   "медленно", "тепло",    "осень",   "сад",     "холм",   "туман"};

// A page of Russian paragraphs with inline markup, a picture every six paragraphs, the reader's
// name every fifteen, character references, as the sample editions write them. The searched word
// stands on every fiftieth page.
QByteArray page(int number)
{
    QString text =
        QStringLiteral("<html><head><title>Страница %1</title><style>p{margin:0}</style></head><body>\r\n")
            .arg(number);
    std::uint32_t seed = std::uint32_t(number) * 2654435761u;
    int paragraph = 0;
    while (text.size() < PageBytes - 600) {
        text += QStringLiteral("<p>");
        if (paragraph % 6 == 0)
            text += QStringLiteral("<img src=\"im%1\" align=\"left\">")
                        .arg(paragraph % 100, 3, 10, QLatin1Char('0'));
        if (paragraph % 15 == 0)
            text += QStringLiteral("Дорогой <KvqUser>, ");
        for (int w = 0; w < 60; ++w) {
            seed = seed * 1664525u + 1013904223u;
            const QString word = QString::fromUtf8(words[(seed >> 8) % std::size(words)]);
            text += (w % 17 == 5) ? QStringLiteral("<b>%1</b>").arg(word) : word;
            text += (w % 13 == 12) ? QStringLiteral(", &laquo;") : QStringLiteral(" ");
        }
        if (number % 50 == 0 && paragraph == 3)
            text += QStringLiteral("старинный самовар ");
        text += QStringLiteral("&raquo;.</p>\r\n");
        ++paragraph;
    }
    text += QStringLiteral("<a href=\"p%1\">дальше</a></body></html>\r\n").arg(number + 1);
    return cp1251::encode(text);
}

QString writeBook(const QTemporaryDir& dir)
{
    PackageWriter writer;
    writer.setEditionId("kvq-bench");
    for (int i = 1; i <= Pages; ++i)
        writer.add(ResourceType::number(RT_HTML), QStringLiteral("P%1").arg(i), 0, page(i));
    const QString path = dir.filePath(QStringLiteral("book"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(64 * 1024, '\x7f')); // the shell program's part
    file.write(writer.build());
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString bookPath = writeBook(dir);
    std::printf("book: %d pages, %.1f MB\n", Pages, double(QFile(bookPath).size()) / (1024.0 * 1024.0));
    const QString query = QStringLiteral("САМОВАР");
    const QByteArray stored = cp1251::encode(QStringLiteral("самовар"));

    std::vector<double> first, again, reference;
    for (int round = 0; round < 5; ++round) {
        // A fresh book each round: no entry's checksum checked yet, no index.
        const Package package = Package::open(bookPath);
        const Resources resources(package);
        {
            QFile file(bookPath);
            file.open(QIODevice::ReadOnly);
            const uchar* bytes = file.map(0, file.size());
            QElapsedTimer t;
            t.start();
            std::size_t hits = 0;
            const char* from = reinterpret_cast<const char*>(bytes);
            const char* end = from + file.size();
            while (const void* at = ::memmem(from, std::size_t(end - from), stored.constData(),
                                             std::size_t(stored.size()))) {
                ++hits;
                from = static_cast<const char*>(at) + stored.size();
            }
            reference.push_back(bench::millis(t));
            if (hits != Pages / 50)
                std::fprintf(stderr, "reference found %zu\n", hits);
        }
        BookSearch search(resources, QStringLiteral("Мария"), bookPath);
        QElapsedTimer t;
        t.start();
        const std::size_t found = search.find(query).size();
        first.push_back(bench::millis(t));
        t.restart();
        const std::size_t foundAgain = search.find(query).size();
        again.push_back(bench::millis(t));
        if (found != Pages / 50 || foundAgain != found)
            std::fprintf(stderr, "search found %zu and %zu pages\n", found, foundAgain);
    }
    const double firstMs = bench::median(first);
    const double againMs = bench::median(again);
    const double referenceMs = bench::median(reference);
    std::printf("first search (index built): %.0f ms (goal <= 1000 ms)\n", firstMs);
    std::printf("search on the index:        %.1f ms\n", againMs);
    std::printf("memmem over the book:       %.1f ms\n", referenceMs);
    std::printf("ratios to memmem: first %.1f, on the index %.2f\n", firstMs / referenceMs,
                againMs / referenceMs);
    return 0;
}
