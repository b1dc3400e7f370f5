// Extracting a stream from the book's storage must cost about what copying the same bytes costs:
// writes a 50 MB stream into a compound file and the same bytes into a plain file, then times
// extractStream against a read/write copy with the same 1 MB buffer, interleaved, and prints the
// ratio of the medians (goal: at most 1.5).

#include "BenchStats.h"
#include "core/storage/StreamExtraction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <vector>

namespace bench = kvq::bench;

namespace {

// Fifty MiB (50 << 20 = 52,428,800 bytes), the length of the payload and of both files timed.
constexpr qint64 StreamSize = qint64(50) << 20;
// One MiB, the read buffer of plainCopy; the copy reads the plain file in 50 pieces of this size.
constexpr qint64 Buffer = qint64(1) << 20;
// With 15 rounds, each median is the eighth of the fifteen sorted times.
constexpr int Rounds = 15;

// The payload comes from a fixed-seed linear congruential generator, so every run writes the same
// bytes. Each byte is the generator's top 8 bits, because the low bits of a power-of-two-modulus
// generator repeat with short periods.
QByteArray payload()
{
    QByteArray bytes(StreamSize, Qt::Uninitialized);
    quint32 x = 12345;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The quint32 arithmetic wraps modulo 2^32, which is the generator's modulus.
        x = x * 1664525u + 1013904223u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

bool writeStorage(const QString& path, const QByteArray& bytes)
{
    // libgsf has to be initialised before any of its objects are made.
    gsf_init();
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr);
    if (!sink)
        return false;
    GsfOutfile* root = gsf_outfile_msole_new(sink);
    // A small second stream in the storage means the extraction has to find its stream by name,
    // not just take the only one.
    GsfOutput* small = gsf_outfile_new_child(root, "settings.ini", FALSE);
    gsf_output_write(small, 6, reinterpret_cast<const guint8*>("[Type]"));
    gsf_output_close(small);
    g_object_unref(small);
    GsfOutput* stream = gsf_outfile_new_child(root, "Videopr.swf", FALSE);
    // ok collects the result of each step. Each close is written before `&& ok`, so it still runs
    // after an earlier step has failed.
    bool ok =
        gsf_output_write(stream, gsize(bytes.size()), reinterpret_cast<const guint8*>(bytes.constData()));
    ok = gsf_output_close(stream) && ok;
    g_object_unref(stream);
    ok = gsf_output_close(GSF_OUTPUT(root)) && ok; // closes the sink too
    g_object_unref(root);
    g_object_unref(sink);
    return ok;
}

// Returns true only when a read reaches the end (0) and every write was complete. A read error
// (-1) or a short write gives false.
bool plainCopy(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    // Truncate matters because the target still holds the previous round's output.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray buffer(Buffer, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n <= 0)
            return n == 0;
        if (out.write(buffer.constData(), n) != n)
            return false;
    }
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QByteArray bytes = payload();
    const QString storage = dir.filePath(QStringLiteral("storage.kvq"));
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    if (!writeStorage(storage, bytes))
        return 1;
    // The plain file is written and closed before timing starts, so its bytes are on disk when the
    // first copy reads them.
    QFile file(plain);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 1;
    file.close();

    const QString target = dir.filePath(QStringLiteral("target.bin"));
    std::vector<double> extract;
    std::vector<double> copy;
    // Both timed calls write the same target, so each overwrites the file the other left.
    for (int round = 0; round < Rounds; ++round) {
        extract.push_back(bench::millisOf(
            [&] { return kvq::extractStream(storage, QStringLiteral("Videopr.swf"), target); },
            "copy failed"));
        copy.push_back(bench::millisOf([&] { return plainCopy(plain, target); }, "copy failed"));
    }
    const double e = bench::median(extract);
    const double c = bench::median(copy);
    std::printf("50 MB stream: extractStream %.1f ms, plain copy %.1f ms, ratio %.2f (goal <= 1.5)\n", e, c,
                e / c);
    return 0;
}
