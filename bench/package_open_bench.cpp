// Opening a book's package must cost the same whatever the book's size: the check reads the trailer
// and the directory, never the entries. Builds a 1 MB and a 100 MB book with the same entries,
// opens each and looks up every entry, and prints the ratio of the medians (goal: at most 1.05).

#include "BenchStats.h"
#include "core/package/Package.h"
#include "core/package/PackageWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kvq;

namespace {

constexpr int Entries = 300;

QString writeBook(const QTemporaryDir& dir, const char* name, qsizetype bytesPerEntry)
{
    PackageWriter writer;
    writer.setEditionId("kvq-bench");
    for (int i = 0; i < Entries; ++i) {
        QByteArray bytes(bytesPerEntry, char('a' + i % 26));
        writer.add(ResourceType::number(RT_HTML), QStringLiteral("IM%1").arg(i, 3, 10, QLatin1Char('0')), 0,
                   bytes);
    }
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(64 * 1024, '\x7f')); // the shell program's part
    file.write(writer.build());
    return path;
}

double medianMicros(const QString& path, int runs)
{
    std::vector<double> times;
    std::size_t found = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const Package package = Package::open(path);
        for (int i = 0; i < Entries; ++i)
            found += package.find(ResourceType::number(RT_HTML),
                                  QStringLiteral("im%1").arg(i, 3, 10, QLatin1Char('0'))) != nullptr;
        times.push_back(bench::micros(t));
    }
    if (found != std::size_t(Entries) * std::size_t(runs))
        std::fprintf(stderr, "lookups failed\n");
    return bench::median(std::move(times));
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString small = writeBook(dir, "book-1mb", 1024 * 1024 / Entries);
    const QString large = writeBook(dir, "book-100mb", 100 * 1024 * 1024 / Entries);
    // Interleave the two so that machine noise hits both alike.
    double smallTime = 0;
    double largeTime = 0;
    for (int round = 0; round < 5; ++round) {
        smallTime += medianMicros(small, 100);
        largeTime += medianMicros(large, 100);
    }
    smallTime /= 5;
    largeTime /= 5;
    std::printf(
        "package open + %d lookups: 1 MB book %.1f us, 100 MB book %.1f us, ratio %.3f (goal <= 1.05)\n",
        Entries, smallTime, largeTime, largeTime / smallTime);
    return 0;
}
