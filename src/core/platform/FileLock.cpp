#include "core/platform/FileLock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace kvq::platform {

FileLock::FileLock(FileLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        unlock();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileLock::~FileLock()
{
    unlock();
}

FileLock FileLock::tryLock(const QString& path, Kind kind, Open open)
{
    return take(path, kind, open, false);
}

FileLock FileLock::waitFor(const QString& path, Kind kind, Open open)
{
    return take(path, kind, open, true);
}

FileLock FileLock::take(const QString& path, Kind kind, Open open, bool wait)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return {};
    // flock rather than fcntl record locks: flock locks belong to the open file description, so a
    // second open in this same process conflicts too, and they do not need write access.
    // Non-blocking so that a pipe put where the file should be cannot stall the open.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    if (open == Open::CreateIfMissing)
        flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK;
    int fd = -1;
    do {
        fd = ::open(native.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return {};
    int rc = -1;
    do {
        rc = ::flock(fd, (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return {};
    }
    return FileLock(fd);
}

void FileLock::unlock()
{
    if (m_fd >= 0) {
        ::close(m_fd); // closing the last descriptor of the description releases the lock
        m_fd = -1;
    }
}

} // namespace kvq::platform
