/*
 * Writes each input to one file in a temporary folder kept for the whole run, opens it as compound
 * storage, and walks it recursively. Walk carries the storage, the count of streams opened and a
 * failure flag, shared by every level of the recursion. The walk stops once a rule is broken or 64
 * streams are opened. Each stream is read to its end and checked against its size, and the count
 * of live folder objects is compared around each open. Then up to four root streams are extracted,
 * and a failed extraction must leave no file behind.
 */
#include "StorageFuzzBody.h"

#include "core/platform/Error.h"
#include "core/storage/CompoundStorage.h"
#include "core/storage/StreamExtraction.h"

#include <QFile>
#include <QTemporaryDir>

namespace kvq::fuzz {
namespace {

// Folders nested deeper than eight levels are skipped, which bounds the recursion whatever the
// input holds.
constexpr int MaxDepth = 8;
constexpr int MaxStreams = 64;

struct Walk {
    CompoundStorage& storage;
    int streams = 0;
    bool ok = true;
};

// Reads in 16 KiB chunks. A read error is accepted. Reaching the end is accepted only when exactly
// size() bytes came: for size 100, reads of 60, 40 and then 0 give true. Getting more bytes than
// the size fails at once.
bool readWhole(StorageStream& file)
{
    char buffer[16384];
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0)
            return true; // a read error is a proper outcome for a damaged stream
        if (n == 0)
            return total == file.size();
        total += n;
        if (total > file.size())
            return false;
    }
}

void walk(Walk& w, GsfInfile* folder, const QString& prefix, int depth)
{
    for (const StorageElementStat& element : listElements(folder)) {
        if (!w.ok || w.streams >= MaxStreams)
            return;
        if (element.name.contains(u'\\') || element.name.isEmpty())
            continue; // a name the path syntax cannot reach
        const QString path = prefix + element.name;
        if (element.type == StorageElementType::Storage) {
            if (depth >= MaxDepth)
                continue;
            GsfInfileRef sub;
            if (openSubStorage(element.name, folder, sub))
                walk(w, sub.get(), path + u'\\', depth + 1);
            continue;
        }
        ++w.streams;
        // The stream object is destroyed at the end of the if, so a changed count means opening or
        // reading the stream left a folder object alive.
        const int foldersBefore = StorageFolder::liveCount();
        if (std::unique_ptr<StorageStream> file = w.storage.openFile(path)) {
            if (!readWhole(*file))
                w.ok = false;
        }
        if (StorageFolder::liveCount() != foldersBefore)
            w.ok = false;
    }
}

} // namespace

bool storageOneInput(QByteArrayView data)
{
    // Static, so one folder serves every input; Truncate makes each input replace the last one's
    // bytes.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("storage.kvq"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return true; // nothing to test without a file
        file.write(data.data(), data.size());
    }
    bool ok = true;
    QStringList rootStreams;
    {
        CompoundStorage storage(path);
        Walk w{storage};
        walk(w, storage.stg(), QString(), 0);
        ok = w.ok;
        for (const StorageElementStat& element : listElements(storage.stg())) {
            // At most four root streams are extracted, keeping each input's work bounded.
            if (element.type == StorageElementType::Stream && rootStreams.size() < 4)
                rootStreams << element.name;
        }
    }
    const QString target = dir.filePath(QStringLiteral("extracted"));
    for (const QString& stream : rootStreams) {
        try {
            extractStream(path, stream, target);
        } catch (const Error&) {
            if (QFile::exists(target))
                ok = false; // a failed extraction must leave no target
        }
        // The target is removed after each stream, so the exists check after a failure sees only
        // what that stream's extraction left.
        QFile::remove(target);
    }
    return ok;
}

} // namespace kvq::fuzz
