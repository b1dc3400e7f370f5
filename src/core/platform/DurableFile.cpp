#include "core/platform/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvq::platform {

namespace {

template <typename Call> int retried(Call call)
{
    int rc = -1;
    do {
        rc = call();
    } while (rc < 0 && errno == EINTR);
    return rc;
}

int writeAll(int fd, QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return 0;
}

// The folder of the file and the file's name in it; a symbolic link gives the file it points to.
std::pair<QByteArray, QByteArray> folderAndName(const QString& path)
{
    QFileInfo info(path);
    if (info.isSymLink())
        info.setFile(info.symLinkTarget());
    return {QFile::encodeName(info.absolutePath()), QFile::encodeName(info.fileName())};
}

// A new, empty file of a free name beside `name` in the folder, open for writing.
int createBeside(int folder, const QByteArray& name, QByteArray& created)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = "." + name + "." + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".new";
        const int fd = retried([&] {
            return ::openat(folder, created.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        });
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the unnamed file `fd` a free name beside `name`: through its own descriptor where the
// process may, else through its entry in /proc.
int nameBeside(int folder, int fd, const QByteArray& name, QByteArray& named)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        named = "." + name + "." + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".new";
        if (::linkat(fd, "", folder, named.constData(), AT_EMPTY_PATH) == 0 ||
            ::linkat(AT_FDCWD, self.constData(), folder, named.constData(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// The new content goes first to a file without a name, which a process killed while writing it
// leaves nowhere; it gets a name only to be renamed over the old file at once. A file system that
// has no unnamed files gets a named one from the start.
int writeNew(int folder, const QByteArray& name, QByteArrayView bytes, QByteArray& temporary)
{
    bool unnamed = true;
    int fd = retried([&] { return ::openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666); });
    if (fd < 0) {
        unnamed = false;
        fd = createBeside(folder, name, temporary);
        if (fd < 0)
            return errno;
    }

    struct stat old {};
    if (::fstatat(folder, name.constData(), &old, 0) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777); // a reader's own permissions stay; failing that, the umask's

    int error = writeAll(fd, bytes);
    if (error == 0 && retried([&] { return ::fsync(fd); }) != 0)
        error = errno;
    if (error == 0 && unnamed)
        error = nameBeside(folder, fd, name, temporary);
    // A network file system may report a failed write only when the file is closed.
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

int replaceIn(int folder, const QByteArray& name, QByteArrayView bytes)
{
    QByteArray temporary;
    int error = writeNew(folder, name, bytes, temporary);
    if (error == 0 && ::renameat(folder, temporary.constData(), folder, name.constData()) != 0)
        error = errno;
    if (error != 0) {
        if (!temporary.isEmpty())
            ::unlinkat(folder, temporary.constData(), 0);
        return error;
    }
    // The rename is an entry of the folder: only flushing the folder makes it last. A file system
    // that cannot flush a folder (EINVAL) keeps its entries by its own means.
    if (retried([&] { return ::fsync(folder); }) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

} // namespace

int replaceFileDurably(const QString& path, QByteArrayView bytes)
{
    if (path.isEmpty())
        return ENOENT;
    const auto [folderPath, name] = folderAndName(path);
    if (name.isEmpty())
        return EISDIR;
    const char* folderName = folderPath.constData(); // a lambda may not capture a structured binding
    const int folder =
        retried([folderName] { return ::open(folderName, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (folder < 0)
        return errno;
    const int error = replaceIn(folder, name, bytes);
    ::close(folder);
    return error;
}

void removeLeftoverReplacements(const QString& path)
{
    const QFileInfo file(path);
    const QDir folder = file.dir();
    const QString pattern = u'.' + file.fileName() + QStringLiteral(".*.new");
    for (const QString& leftover : folder.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(leftover));
}

int createEmptyFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return ENOENT;
    const int fd =
        retried([&] { return ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (fd < 0)
        return errno;
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int readWholeFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return ENOENT;
    // Non-blocking, so that a pipe put where the file should be cannot stall the read.
    const int fd = retried([&] { return ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
    if (fd < 0)
        return errno;
    int error = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    char buffer[65536];
    while (error == 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            error = errno;
    }
    ::close(fd);
    if (error != 0)
        bytes.clear();
    return error;
}

} // namespace kvq::platform
