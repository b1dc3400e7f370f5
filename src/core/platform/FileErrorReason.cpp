/*
 * Turns the errno of a failed read or write into a short Russian phrase for the reader, and tests
 * a folder by writing into it. Each public switch handles its own errors first, then tries
 * sharedReason(), then ends in a general phrase with the number.
 */
#include "core/platform/FileErrorReason.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace kvq::platform {

namespace {
// The reasons a read and a write share; empty for the others.
QString sharedReason(int errorNumber)
{
    switch (errorNumber) {
    case EISDIR:
        return QStringLiteral("на месте файла находится папка");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EIO:
        return QStringLiteral("ошибка чтения или записи на диске");
    default:
        return {};
    }
}
} // namespace

QString writeErrorReason(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись в эту папку или в этот файл");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("на диске не хватает места");
    case EFBIG:
        return QStringLiteral("файл получился бы больше, чем здесь разрешено");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("папка, в которой он должен лежать, не найдена");
    case EROFS:
        return QStringLiteral("диск открыт только для чтения");
    default:
        if (QString shared = sharedReason(errorNumber); !shared.isEmpty())
            return shared;
        return QStringLiteral("ошибка записи на диск (код %1)").arg(errorNumber);
    }
}

QString readErrorReason(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на чтение этого файла");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("файл не найден");
    default:
        if (QString shared = sharedReason(errorNumber); !shared.isEmpty())
            return shared;
        return QStringLiteral("ошибка чтения с диска (код %1)").arg(errorNumber);
    }
}

QString folderWriteProblem(const QString& folder)
{
    // mkstemp swaps the trailing XXXXXX for a unique suffix and creates the file exclusively, so
    // nothing already in the folder is touched.
    QByteArray path = QFile::encodeName(folder) + "/.kvq-write-check-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        return writeErrorReason(errno);
    // A file system that is full may still make an empty file: a few blocks are written too.
    const QByteArray block(16 * 1024, '\0');
    // A short write or a failed fsync both count as failure; fsync forces the blocks out, so a
    // full disk reports here rather than later.
    const bool written =
        ::write(fd, block.constData(), size_t(block.size())) == block.size() && ::fsync(fd) == 0;
    // Saved before close and unlink, which may change errno; when the write succeeded it goes
    // unused.
    const int error = errno;
    ::close(fd);
    ::unlink(path.constData());
    return written ? QString() : writeErrorReason(error);
}

} // namespace kvq::platform
