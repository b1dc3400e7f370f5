#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kvq {

// A copy of notes typed but not yet saved, kept beside the notes file (a hidden file named after
// it), so that a book ended without its reader (a log-out, a signal, a crash, a kill) loses at most
// the last few seconds of typing. The next time the notes open, the copy is offered back.
class NotesRecovery {
public:
    // Where the copy of the notes file at `notesPath` is kept.
    static QString pathFor(const QString& notesPath);

    // Writes the lines as the copy, durably, in the notes file's own format. Raises kvq::Error when
    // it cannot be written.
    static void keep(const QString& notesPath, const QStringList& lines);

    // The copy's lines, when a copy exists that says something other than the notes file. A copy
    // that says the same, or that cannot be read, is removed.
    static std::optional<QStringList> find(const QString& notesPath, const QStringList& savedLines);

    static void discard(const QString& notesPath);
};

} // namespace kvq
