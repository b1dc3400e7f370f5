#include "core/storage/StreamExtraction.h"

#include "core/platform/Error.h"
#include "core/storage/CompoundStorage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kvq {
namespace {

// Large enough that a contiguous stream is read with few calls into the container library.
constexpr qint64 CopyChunk = qint64(1) << 20;

[[noreturn]] void fail(QFile& target, const QString& message)
{
    // Nothing half-written stays behind; but a device or pipe named as the target is left alone.
    target.close();
    if (QFileInfo(target.fileName()).isFile())
        target.remove();
    throw Error(message);
}

void copyStream(StorageStream& stream, const QString& streamName, const QString& targetPath)
{
    // Written in place, created new or emptied (no copy aside and no flush to disk: the target is
    // a working file of this run, and extraction should cost what a plain copy costs).
    QFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(targetPath)));
    const qint64 total = stream.size();
    QByteArray buffer(std::min(CopyChunk, std::max<qint64>(total, 1)), Qt::Uninitialized);
    const QString readError = QStringLiteral("Cannot read stream %1").arg(streamName);
    const QString writeError =
        QStringLiteral("Cannot write file %1").arg(QDir::toNativeSeparators(targetPath));
    if (!stream.seek(0))
        fail(target, readError);
    for (qint64 copied = 0; copied < total;) {
        const qint64 want = std::min<qint64>(buffer.size(), total - copied);
        if (stream.read(buffer.data(), want) != want)
            fail(target, readError);
        if (target.write(buffer.constData(), want) != want)
            fail(target, writeError);
        copied += want;
    }
    if (!target.flush())
        fail(target, writeError);
    target.close();
    if (target.error() != QFileDevice::NoError)
        fail(target, writeError);
}

} // namespace

bool extractStream(const QString& storagePath, const QString& streamName, const QString& targetPath)
{
    CompoundStorage storage(storagePath, StorageMode::OpenExclusive);
    std::unique_ptr<StorageStream> stream = storage.openFile(streamName);
    if (!stream)
        return false;
    copyStream(*stream, streamName, targetPath); // the target is closed when this returns
    stream.reset();                              // then the stream, then (at the end) the storage
    return true;
}

} // namespace kvq
