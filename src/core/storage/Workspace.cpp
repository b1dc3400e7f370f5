#include "core/storage/Workspace.h"

#include "core/platform/Error.h"
#include "core/platform/FileAttributes.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace kvq {
namespace {

constexpr int RandomDraws = 64;

bool folderIsFree(const QString& windowsDir, int number)
{
    // A dangling link or a file of that name is in the way as much as a folder is.
    const QFileInfo info(workspacePath(windowsDir, number));
    return !info.exists() && !info.isSymLink();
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

int drawWorkspaceNumber(QRandomGenerator& generator, const QString& windowsDir)
{
    for (int i = 0; i < RandomDraws; ++i) {
        const int number = int(generator.bounded(WorkspaceNumberCount));
        if (folderIsFree(windowsDir, number))
            return number;
    }
    const int start = int(generator.bounded(WorkspaceNumberCount));
    for (int i = 0; i < WorkspaceNumberCount; ++i) {
        const int number = (start + i) % WorkspaceNumberCount;
        if (folderIsFree(windowsDir, number))
            return number;
    }
    throw Error(QStringLiteral("Нет свободного имени для рабочей папки в %1")
                    .arg(QDir::toNativeSeparators(windowsDir)));
}

} // namespace kvq
