#include "core/storage/StreamExtraction.h"

#include "core/platform/Error.h"
#include "core/platform/FileErrorReason.h"
#include "core/platform/LogCategories.h"
#include "core/storage/CompoundStorage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

namespace kvq {
namespace {

// Large enough that a contiguous stream is read with few calls into the container library.
constexpr qint64 CopyChunk = qint64(1) << 20;

[[noreturn]] void fail(QFile& target, const QString& message, const QString& reason)
{
    qCWarning(logging::storage).noquote() << message << "-" << reason;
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
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        const QString message =
            QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(targetPath));
        qCWarning(logging::storage).noquote() << message << "-" << target.errorString();
        throw Error(message);
    }
    const qint64 total = stream.size();
    QByteArray buffer(std::min(CopyChunk, std::max<qint64>(total, 1)), Qt::Uninitialized);
    const QString readError =
        QStringLiteral("Не удалось прочитать «%1» из хранилища книги: оно повреждено").arg(streamName);
    // The reason is the failed call's, taken before anything else can change it.
    const auto writeError = [&targetPath] {
        const int error = errno;
        return QStringLiteral("Не удалось записать файл %1: %2")
            .arg(QDir::toNativeSeparators(targetPath), platform::writeErrorReason(error));
    };
    if (!stream.seek(0))
        fail(target, readError, stream.errorString());
    for (qint64 copied = 0; copied < total;) {
        const qint64 want = std::min<qint64>(buffer.size(), total - copied);
        if (stream.read(buffer.data(), want) != want) {
            fail(
                target, readError,
                QStringLiteral("%1 of %2 bytes copied: %3").arg(copied).arg(total).arg(stream.errorString()));
        }
        if (target.write(buffer.constData(), want) != want)
            fail(target, writeError(), target.errorString());
        copied += want;
    }
    if (!target.flush())
        fail(target, writeError(), target.errorString());
    target.close();
    if (target.error() != QFileDevice::NoError)
        fail(target, writeError(), target.errorString());
}

} // namespace

bool extractStream(const QString& storagePath, const QString& streamName, const QString& targetPath)
{
    CompoundStorage storage(storagePath);
    std::unique_ptr<StorageStream> stream = storage.openFile(streamName);
    if (!stream) {
        // Not a warning by itself: a book lacks the streams its settings do not announce. A storage
        // that could not be opened at all has said why already.
        qCDebug(logging::storage).noquote() << "stream" << streamName << "not found in" << storagePath;
        return false;
    }
    copyStream(*stream, streamName, targetPath); // the target is closed when this returns
    qCDebug(logging::storage).noquote()
        << "stream" << streamName << "of" << stream->size() << "bytes copied to" << targetPath;
    stream.reset(); // then the stream, then (at the end) the storage
    return true;
}

} // namespace kvq
