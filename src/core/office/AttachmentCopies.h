#pragma once

#include <QString>

namespace kvq {

// The reader's own copies of a book's attachments. The office program gets a copy that outlives
// the run: the book's working files are deleted when the book closes, while the program may still
// have the file open, and what the reader saves there would be lost with it.
//
// The copies live in "attachments/<edition>" of the shell's own folder and are named after the
// book's title. A copy is never overwritten: an identical one is handed out again, and beside a
// copy that differs (one the reader has edited) the next free name " (2)", " (3)" ... is taken.
class AttachmentCopies {
public:
    // `dataFolder`: the shell's own per-user folder.
    explicit AttachmentCopies(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

    // Copies `source` (its name's suffix is kept, and its base name stands in for an empty title)
    // and returns the copy's path. Raises kvq::Error when the source cannot be read or no copy can
    // be written; nothing of the reader's is changed then.
    QString place(const QString& source, const QString& editionId, const QString& title) const;

    // The folder of one edition's copies.
    QString folderFor(const QString& editionId) const;

    // `text` made into a file name that any file system takes and that does not hide itself:
    // no separators, no characters that other systems forbid, no control characters, no leading
    // dot, at most 200 bytes; empty when nothing of `text` is left.
    static QString safeFileName(const QString& text);

private:
    QString m_dataFolder;
};

} // namespace kvq
