#include "core/notes/NotesFile.h"

#include "core/package/Cp1251.h"
#include "core/package/StoredText.h"
#include "core/platform/DurableFile.h"
#include "core/platform/Error.h"
#include "core/platform/FileErrorReason.h"
#include "core/platform/LogCategories.h"
#include "core/state/StoredChoices.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>

namespace kvq {

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Creates an empty notes file where none exists; an existing one is never truncated.
QStringList createOrLoad(const QString& path)
{
    const int error = platform::createEmptyFile(path);
    if (error == 0)
        return {};
    if (error == EEXIST)
        return NotesFile::load(path);
    qCWarning(logging::notes).noquote() << "notes file" << path << "not created:" << qt_error_string(error);
    throw Error(QStringLiteral("Не удалось создать файл заметок %1: %2.")
                    .arg(shown(path), platform::writeErrorReason(error)));
}

} // namespace

NotesFile::Settled NotesFile::settle(StoredChoices& storedChoices, const QString& editionId,
                                     const QString& defaultPath)
{
    Settled settled;
    settled.path = storedChoices.settleNotesPath(editionId, defaultPath);
    // A book killed while it saved (in a folder whose file system keeps no unnamed files) left the
    // new notes under a hidden name: the file itself holds the old or the new notes whole.
    platform::removeLeftoverReplacements(settled.path);
    settled.lines = QFileInfo::exists(settled.path) ? load(settled.path) : createOrLoad(defaultPath);
    return settled;
}

QStringList NotesFile::load(const QString& path)
{
    QByteArray bytes;
    if (const int error = platform::readWholeFile(path, bytes); error != 0) {
        qCWarning(logging::notes).noquote() << "notes file" << path << "not read:" << qt_error_string(error);
        throw Error(QStringLiteral("Не удалось прочитать файл заметок %1: %2.")
                        .arg(shown(path), platform::readErrorReason(error)));
    }
    const QStringList lines = decode(bytes);
    qCDebug(logging::notes).noquote()
        << "notes file" << path << "-" << bytes.size() << "bytes," << lines.size() << "lines";
    return lines;
}

void NotesFile::save(const QString& path, const QStringList& lines)
{
    const int error = platform::replaceFileDurably(path, encode(lines));
    if (error != 0) {
        qCWarning(logging::notes).noquote() << "notes file" << path << "not saved:" << qt_error_string(error);
        throw Error(QStringLiteral("Не удалось сохранить заметки в файл %1: %2. Заметки остались в окне.")
                        .arg(shown(path), platform::writeErrorReason(error)));
    }
}

QStringList NotesFile::decode(QByteArrayView bytes)
{
    // Notes kept by an editor as "Unicode": UTF-16 behind its signature, in either byte order. Bytes
    // that only begin like it (an odd count, a half of a surrogate pair) are read as the rest are,
    // so that saving them back loses nothing.
    for (const auto& [signature, encoding] :
         {std::pair{QByteArrayView("\xFF\xFE"), QStringDecoder::Utf16LE},
          std::pair{QByteArrayView("\xFE\xFF"), QStringDecoder::Utf16BE}}) {
        if (!bytes.startsWith(signature) || bytes.size() % 2 != 0)
            continue;
        QStringDecoder utf16(encoding, QStringDecoder::Flag::Stateless);
        const QString text = utf16.decode(bytes.sliced(2));
        if (!utf16.hasError() && text.isValidUtf16()) {
            qCDebug(logging::notes) << "notes are UTF-16";
            return linesOf(text);
        }
    }
    if (bytes.startsWith(QByteArrayView(Utf8Bom)))
        bytes = bytes.sliced(Utf8Bom.size());
    // One signature is the file's own; the decoder must not drop another one as well, which is the
    // first letter of the text.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        qCDebug(logging::notes) << "notes are not UTF-8: read as Windows-1251";
        text = cp1251::decode(bytes);
    }
    return linesOf(text);
}

QByteArray NotesFile::encode(const QStringList& lines)
{
    QByteArray bytes;
    // Text that starts with the signature's character gets a signature of its own in front, since
    // reading takes the first one for the file's.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        bytes += Utf8Bom;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QStringList NotesFile::linesOf(const QString& text)
{
    QStringList lines;
    storedtext::forEachLine(QStringView(text), [&](qsizetype begin, qsizetype end) {
        lines.append(text.mid(begin, end - begin));
    });
    return lines;
}

QString NotesFile::textOf(const QStringList& lines)
{
    QString text = lines.join(u'\n');
    // A last line that is empty needs its own break, or reading the text back would drop it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        text += u'\n';
    return text;
}

} // namespace kvq
