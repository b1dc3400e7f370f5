/*
 * Keeps a copy of unsaved notes in a hidden file beside the notes file, finds it again on a later
 * start, and removes it. The copy is written and read through NotesFile, so it has the same format
 * and line rules as the notes themselves.
 */
#include "core/notes/NotesRecovery.h"

#include "core/notes/NotesFile.h"
#include "core/platform/DurableFile.h"
#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvq {

QString NotesRecovery::pathFor(const QString& notesPath)
{
    const QFileInfo notes(notesPath);
    // The copy sits in the notes file's folder, with a leading dot and a suffix added:
    // "/data/book.txt" gives "/data/.book.txt.unsaved".
    return notes.dir().filePath(u'.' + notes.fileName() + QStringLiteral(".unsaved"));
}

void NotesRecovery::keep(const QString& notesPath, const QStringList& lines)
{
    NotesFile::save(pathFor(notesPath), lines);
}

std::optional<QStringList> NotesRecovery::find(const QString& notesPath, const QStringList& savedLines)
{
    const QString path = pathFor(notesPath);
    // Leftovers of a durable write that was killed midway are cleared first, so that only the copy
    // itself, whole, is looked at.
    platform::removeLeftoverReplacements(path);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    try {
        const QStringList lines = NotesFile::load(path);
        if (lines != savedLines)
            return lines;
    } catch (const Error& error) {
        qCWarning(logging::notes).noquote()
            << "the copy of unsaved notes" << path << "could not be read:" << error.text();
    }
    // A copy that matches the saved notes, or that could not be read, is deleted here, so it is
    // not offered again.
    discard(notesPath);
    return std::nullopt;
}

void NotesRecovery::discard(const QString& notesPath)
{
    QFile::remove(pathFor(notesPath));
}

} // namespace kvq
