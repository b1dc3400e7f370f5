/*
 * Copies an attachment into a folder of its own edition inside the shell's data folder, under a
 * name made from the book's title. An identical existing copy is handed out again; otherwise the
 * first free numbered name is taken. safeFileName cleans both the edition's folder name and the
 * copy's base name. place reads the whole source before it creates anything, so a failed read
 * leaves the disk as it was.
 */
#include "core/office/AttachmentCopies.h"

#include "core/platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvq {

namespace {

constexpr qsizetype MaxNameBytes = 200; // leaves room for " (NNN)" and the suffix in 255 bytes
constexpr int MaxCopies = 999;

bool holds(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // Sizes are compared first, so a file of another length is never opened or read.
    return file.size() == content.size() && file.open(QIODevice::ReadOnly) && file.readAll() == content;
}

Error cannotWrite(const QString& path)
{
    return Error(QStringLiteral("Не удалось сохранить копию вложения: ") + QDir::toNativeSeparators(path));
}

} // namespace

QString AttachmentCopies::safeFileName(const QString& text)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        const bool forbidden =
            c.category() == QChar::Other_Control || QStringView(u"/\\:*?\"<>|").contains(c);
        name += forbidden ? u'_' : c;
    }
    name = name.simplified();
    // A leading dot would hide the file on some systems. Leading blanks go in the same loop, since
    // removing one may expose the other.
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    while (name.toUtf8().size() > MaxNameBytes) {
        // The name loses characters from its end until its UTF-8 form is at most 200 bytes. A
        // trailing low surrogate takes its high surrogate with it, so no half pair is left. For
        // example, 150 Cyrillic letters take 300 bytes and are cut to 100 letters.
        name.chop(name.back().isLowSurrogate() ? 2 : 1);
    }
    // Systems that drop trailing dots and blanks would make two different names one.
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    return name;
}

QString AttachmentCopies::folderFor(const QString& editionId) const
{
    QString edition = safeFileName(editionId);
    // An edition identifier with nothing usable in it still gets a folder of its own.
    if (edition.isEmpty())
        edition = QStringLiteral("edition");
    return m_dataFolder + QStringLiteral("/attachments/") + edition;
}

QString AttachmentCopies::place(const QString& source, const QString& editionId, const QString& title) const
{
    QFile original(source);
    if (!original.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось прочитать вложение: ") + QDir::toNativeSeparators(source));
    const QByteArray content = original.readAll();
    if (original.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Не удалось прочитать вложение: ") + QDir::toNativeSeparators(source));

    if (m_dataFolder.isEmpty())
        throw cannotWrite(source);
    const QString folder = folderFor(editionId);
    if (!QDir().mkpath(folder))
        throw cannotWrite(folder);

    const QFileInfo sourceInfo(source);
    QString base = safeFileName(title);
    if (base.isEmpty())
        base = safeFileName(sourceInfo.completeBaseName());
    // Only the last suffix is kept: "report.tar.gz" has the base name "report.tar" and the suffix
    // ".gz".
    const QString suffix = sourceInfo.suffix().isEmpty() ? QString() : u'.' + sourceInfo.suffix();

    for (int n = 1; n <= MaxCopies; ++n) {
        const QString path =
            folder + u'/' + base + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + suffix;
        const QFileInfo existing(path);
        // A dangling link reports false from exists(), so isSymLink() is checked as well. That way
        // the link's target is never created through it.
        if (existing.exists() || existing.isSymLink()) {
            if (existing.isFile() && holds(path, content))
                return path;
            continue; // the reader's own file, or something else of that name: left as it is
        }
        QFile copy(path);
        // NewOnly: a file that appeared since the look above is never written over.
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // When the name was taken between the look and the open, the next number is tried; any
            // other failure to open stops the copy.
            if (QFileInfo::exists(path))
                continue;
            throw cannotWrite(path);
        }
        const bool written = copy.write(content) == content.size() && copy.flush();
        copy.close();
        if (!written || copy.error() != QFileDevice::NoError) {
            // A partial copy is removed, so that nothing half written stays under a name in the
            // reader's folder.
            copy.remove();
            throw cannotWrite(path);
        }
        return path;
    }
    // Reached when all 999 names are held by files of other content.
    throw cannotWrite(folder + u'/' + base + suffix);
}

} // namespace kvq
