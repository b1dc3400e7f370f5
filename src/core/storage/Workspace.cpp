#include "core/storage/Workspace.h"

#include "core/platform/Error.h"
#include "core/platform/FileAttributes.h"
#include "core/platform/FileErrorReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <sys/stat.h>

namespace kvq {
namespace {

constexpr int RandomDraws = 64;

// Making a working folder and locking it is one step for every other start: a start that clears
// abandoned folders waits for it, so it never takes a folder made a moment ago for an abandoned one.
platform::FileLock lockTheDataFolder(const QString& windowsDir)
{
    return platform::FileLock::waitFor(windowsDir, platform::FileLock::Kind::Exclusive);
}

// mkdir fails when anything of that name is there, a dangling link included: the next name is
// tried. Any other failure (a read-only or full disk, no rights) is the folder's, whatever the name.
bool madeFolder(const QString& windowsDir, int number, WorkspaceFolder& out)
{
    const QString path = workspacePath(windowsDir, number);
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0) {
        const int error = errno;
        if (error == EEXIST)
            return false;
        throw Error(QStringLiteral("Не удалось создать рабочую папку книги в %1: %2")
                        .arg(QDir::toNativeSeparators(windowsDir), platform::writeErrorReason(error)));
    }
    out.number = number;
    out.lock = platform::FileLock::tryLock(path);
    return true;
}

} // namespace

bool removeWorkspaceFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    platform::setFileAttributes(path, platform::FileAttribute::WorkspaceOnClose);
    QDir().rmdir(path);
    if (!QFileInfo::exists(path))
        return true;
    platform::setFileAttributes(path, platform::FileAttribute::Directory);
    return false;
}

bool createFolderPath(const QString& path)
{
    const QString withoutSeparator = path.endsWith(u'/') ? path.chopped(1) : path;
    if (withoutSeparator.isEmpty())
        return false;
    const QString withSeparator = withoutSeparator + u'/';

    QDir dir;
    for (qsizetype i = 0; i < withSeparator.size(); ++i) {
        if (withSeparator[i] != u'/')
            continue;
        // Looked at again after a failed mkdir: another instance may have made it meanwhile.
        const QString prefix = withSeparator.left(i + 1);
        if (!QFileInfo(prefix).isDir() && !dir.mkdir(prefix) && !QFileInfo(prefix).isDir())
            return false;
    }
    return true;
}

QString workspaceFolderName(int number)
{
    return QString::number(number) + QStringLiteral("temp");
}

QString workspacePath(const QString& windowsDir, int number)
{
    return windowsDir + u'/' + workspaceFolderName(number);
}

WorkspaceFolder makeWorkspaceFolder(QRandomGenerator& generator, const QString& windowsDir)
{
    const platform::FileLock guard = lockTheDataFolder(windowsDir);
    WorkspaceFolder made;
    for (int i = 0; i < RandomDraws; ++i) {
        if (madeFolder(windowsDir, int(generator.bounded(WorkspaceNumberCount)), made))
            return made;
    }
    const int start = int(generator.bounded(WorkspaceNumberCount));
    for (int i = 0; i < WorkspaceNumberCount; ++i) {
        if (madeFolder(windowsDir, (start + i) % WorkspaceNumberCount, made))
            return made;
    }
    throw Error(QStringLiteral("Нет свободного имени для рабочей папки в %1")
                    .arg(QDir::toNativeSeparators(windowsDir)));
}

QStringList removeAbandonedWorkspaces(const QString& windowsDir)
{
    static const QRegularExpression name(QStringLiteral("^[0-9]+temp$"));
    const platform::FileLock guard = lockTheDataFolder(windowsDir);
    QStringList removed;
    const QFileInfoList entries =
        QDir(windowsDir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !name.match(entry.fileName()).hasMatch())
            continue;
        const QString path = entry.filePath();
        // A live run holds its folder; the lock is let go of only with the folder's run.
        if (!platform::FileLock::tryLock(path).isLocked())
            continue;
        // Runs that ended before this version left their folders read-only.
        platform::setFileAttributes(path, platform::FileAttribute::Directory);
        if (QDir(path).removeRecursively())
            removed << path;
    }
    return removed;
}

} // namespace kvq
