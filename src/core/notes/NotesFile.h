#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kvq {

class StoredChoices;

// The reader's notes of one edition: a plain text file, one note line per text line. Written as
// UTF-8 with every line ended by CR LF. A file that is not valid UTF-8 (notes kept by an older
// version of the shell, in the Windows code page) is read as Windows-1251, so no letter is lost. A
// file in UTF-16 with its byte-order mark (an editor's "Unicode") is read as such; it is saved back
// as UTF-8, like every notes file.
//
// Lines follow the rules of a text box's line list: CR LF, LF and a lone CR each end a line, and a
// break at the very end does not start another, empty line. Loading what was saved gives the same
// lines back.
class NotesFile {
public:
    struct Settled {
        QString path;      // where the notes are saved from now on
        QStringList lines; // what the notes window shows
    };

    // The notes step of the show phase. The path comes from the settings store (the default path is
    // stored when none is). A file at that path gives the notes. Otherwise the notes live at the
    // default path: an empty file is created there when none exists; one that exists is left as it
    // is and gives the notes. The path kept is the stored one either way.
    // Raises kvq::Error when a file cannot be read or created, or the store cannot be written.
    static Settled settle(StoredChoices& storedChoices, const QString& editionId, const QString& defaultPath);

    // Raises kvq::Error when the file cannot be read.
    static QStringList load(const QString& path);

    // Replaces the file's content with the lines, durably: when it returns, the new notes are on the
    // disk. The new content is written beside the old file and renamed over it, so a save that fails
    // (a full disk, a folder that refuses the file) leaves the old notes whole. Raises kvq::Error
    // then, naming the file and saying why in the reader's words.
    static void save(const QString& path, const QStringList& lines);

    static QStringList decode(QByteArrayView bytes);
    static QByteArray encode(const QStringList& lines);

    // The notes window's text and its lines, by the same line rules as the file.
    static QStringList linesOf(const QString& text);
    static QString textOf(const QStringList& lines);
};

} // namespace kvq
