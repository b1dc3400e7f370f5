#include "ShellLocator.h"

#include "core/platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace kvq::builder {

namespace {

const QString ShellName = QStringLiteral("kavquill");

bool isProgram(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

} // namespace

QString findShell(const QString& requested, const QString& builderFolder)
{
    if (!requested.isEmpty()) {
        if (!isProgram(requested))
            throw Error(QStringLiteral("--shell %1: no shell program there").arg(requested));
        return requested;
    }
    const QDir folder(builderFolder);
    const QStringList places = {folder.filePath(ShellName),
                                QDir::cleanPath(folder.filePath(QStringLiteral("../src/") + ShellName))};
    for (const QString& place : places) {
        if (isProgram(place))
            return place;
    }
    throw Error(QStringLiteral("cannot find the shell program %1 (looked at %2); give it with --shell PATH")
                    .arg(ShellName, places.join(QStringLiteral(", "))));
}

} // namespace kvq::builder
