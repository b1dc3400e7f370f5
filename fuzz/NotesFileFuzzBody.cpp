#include "NotesFileFuzzBody.h"

#include "core/notes/NotesFile.h"
#include "core/package/Cp1251.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kvq::fuzz {

namespace {

QByteArray withoutLineBreaks(QByteArrayView bytes)
{
    QByteArray kept;
    for (const char c : bytes) {
        if (c != '\r' && c != '\n')
            kept += c;
    }
    return kept;
}

} // namespace

bool notesFileOneInput(QByteArrayView data)
{
    const QStringList lines = NotesFile::decode(data);
    for (const QString& line : lines) {
        if (line.contains(u'\r') || line.contains(u'\n'))
            return false;
    }

    // Every byte but the line breaks (and a UTF-8 signature before the text) is in the lines.
    QByteArrayView text = data;
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    // Valid UTF-8 reads back as the same bytes; the letter in front keeps a signature character at
    // the start of the text from being dropped as a signature.
    const QByteArray probe = 'x' + text.toByteArray();
    const bool utf8 = QString::fromUtf8(probe).toUtf8() == probe;
    QByteArray letters;
    for (const QString& line : lines)
        letters += utf8 ? line.toUtf8() : cp1251::encode(line);
    if (letters != withoutLineBreaks(text))
        return false;

    return NotesFile::decode(NotesFile::encode(lines)) == lines &&
           NotesFile::linesOf(NotesFile::textOf(lines)) == lines;
}

} // namespace kvq::fuzz
