#include "package/StreamExtraction.h"

#include "package/ZxStorage.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <algorithm>

namespace kvq {
namespace {

// Large enough that a contiguous stream is read with few calls into the container library.
constexpr qint64 CopyChunk = qint64(1) << 20;

void copyStream(TZxStgFile& stream, const QString& streamName, const QString& targetPath)
{
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(targetPath)));
    QByteArray buffer(std::min(CopyChunk, std::max<qint64>(stream.size(), 1)), Qt::Uninitialized);
    const qint64 total = stream.size();
    if (!stream.seek(0))
        throw Error(QStringLiteral("Cannot read stream %1").arg(streamName));
    for (qint64 copied = 0; copied < total;) {
        const qint64 want = std::min<qint64>(buffer.size(), total - copied);
        // An uncommitted target is discarded with `target`.
        if (stream.read(buffer.data(), want) != want)
            throw Error(QStringLiteral("Cannot read stream %1").arg(streamName));
        if (target.write(buffer.constData(), want) != want)
            throw Error(QStringLiteral("Cannot write file %1").arg(QDir::toNativeSeparators(targetPath)));
        copied += want;
    }
    if (!target.commit())
        throw Error(QStringLiteral("Cannot write file %1").arg(QDir::toNativeSeparators(targetPath)));
}

} // namespace

bool extractStream(const QString& storagePath, const QString& streamName, const QString& targetPath)
{
    TZxStorage storage(storagePath, StorageMode::OpenExclusive);
    std::unique_ptr<TZxStgFile> stream = storage.OpenFile(streamName);
    if (!stream)
        return false;
    copyStream(*stream, streamName, targetPath); // the target is closed when this returns
    stream.reset();                              // then the stream, then (at the end) the storage
    return true;
}

} // namespace kvq
