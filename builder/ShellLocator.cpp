/*
 * Finds the two outside pieces a book is built from: the shell program and the video player's
 * folder. Each lookup uses the path given on the command line when there is one, checks it, and
 * raises kvq::Error if it fails the check. Otherwise it tries fixed places relative to the
 * builder's own folder, in order, and returns the first that passes. The shell is required, so its
 * search raises when no place passes; the player is optional, so its search returns an empty
 * string instead.
 */
#include "ShellLocator.h"

#include "core/package/EditionFiles.h"
#include "core/platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace kvq::builder {

namespace {

const QString ShellName = QStringLiteral("kavquill");

// Only a regular file with execute permission counts, so a directory or a plain file at the path
// is refused.
bool isProgram(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

bool isPlayer(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath(edition::PlayerEntryPoint)).isFile();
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

QStringList playerPlaces(const QString& builderFolder)
{
    const QDir folder(builderFolder);
    return {folder.filePath(QStringLiteral("kavquill-player")),
            QDir::cleanPath(folder.filePath(QStringLiteral("../share/kavquill/player")))};
}

QString findPlayer(const QString& requested, const QString& builderFolder)
{
    if (!requested.isEmpty()) {
        if (!isPlayer(requested))
            throw Error(QStringLiteral("--player %1: no video player there (it has no %2)")
                            .arg(requested, edition::PlayerEntryPoint));
        return requested;
    }
    for (const QString& place : playerPlaces(builderFolder)) {
        if (isPlayer(place))
            return place;
    }
    return {};
}

} // namespace kvq::builder
