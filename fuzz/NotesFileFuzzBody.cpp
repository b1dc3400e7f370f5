#include "NotesFileFuzzBody.h"

#include "core/notes/NotesFile.h"
#include "core/package/Cp1251.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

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

// The text of well-formed UTF-16 behind its signature, the one form read as UTF-16.
std::optional<QString> utf16Text(QByteArrayView data)
{
    for (const auto& [signature, encoding] :
         {std::pair{"\xFF\xFE", QStringDecoder::Utf16LE}, std::pair{"\xFE\xFF", QStringDecoder::Utf16BE}}) {
        if (!data.startsWith(signature) || data.size() % 2 != 0)
            continue;
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(data.sliced(2));
        if (!decoder.hasError() && text.isValidUtf16())
            return text;
    }
    return std::nullopt;
}

bool roundTrips(const QStringList& lines)
{
    return NotesFile::decode(NotesFile::encode(lines)) == lines &&
           NotesFile::linesOf(NotesFile::textOf(lines)) == lines;
}

} // namespace

bool notesFileOneInput(QByteArrayView data)
{
    const QStringList lines = NotesFile::decode(data);
    for (const QString& line : lines) {
        if (line.contains(u'\r') || line.contains(u'\n'))
            return false;
    }

    // UTF-16: every character but the line breaks is in the lines.
    if (const std::optional<QString> text = utf16Text(data)) {
        QString kept = *text;
        kept.remove(u'\r').remove(u'\n');
        return lines.join(QString()) == kept && roundTrips(lines);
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

    return roundTrips(lines);
}

} // namespace kvq::fuzz
