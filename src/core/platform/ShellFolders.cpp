/*
 * Computes the shell's per-user paths from Qt's standard locations; only the data folder is
 * created when it is missing.
 */
#include "core/platform/ShellFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <sys/stat.h>

namespace kvq::platform {

QString shellDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    const QString folder = QDir::cleanPath(base + QStringLiteral("/kavquill"));
    if (!QFileInfo::exists(folder)) {
        // The parent chain is made first because mkdir creates only the last level; mkpath is not
        // used for the folder itself so that its mode can be set.
        QDir().mkpath(base);
        // Created private: other users have no business with a reader's working files and notes.
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    return folder;
}

QString readerSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kavquill/Kavquill.conf");
}

QString runningExecutablePath()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace kvq::platform
