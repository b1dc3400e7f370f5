#include "BookBuilder.h"

#include "StorageWriter.h"
#include "core/package/EditionFiles.h"
#include "core/package/Package.h"
#include "core/package/PackageWriter.h"
#include "core/platform/Error.h"

#include <QFile>
#include <QSaveFile>

namespace kvq::builder {

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

} // namespace

QByteArray BookBuilder::buildPackage() const
{
    PackageWriter writer;
    writer.setEditionId(m_editionId);
    const auto html = ResourceType::number(RT_HTML);
    for (auto it = m_folder.pages.cbegin(); it != m_folder.pages.cend(); ++it)
        writer.add(html, QStringLiteral("P%1").arg(it.key()), LANG_NEUTRAL, readFile(it.value().filePath()));
    for (auto it = m_folder.pictures.cbegin(); it != m_folder.pictures.cend(); ++it)
        writer.add(html, it.key(), LANG_NEUTRAL, readFile(it.value().filePath()));
    const auto data = ResourceType::named(edition::DataType);
    if (m_folder.advertBlock)
        writer.add(data, edition::AdvertEntry, LANG_NEUTRAL, readFile(m_folder.advertBlock->filePath()));

    QList<QPair<QString, QByteArray>> streams;
    for (const QString& name : edition::StorageStreams) {
        if (m_folder.storageFiles.contains(name))
            streams.append({name, readFile(m_folder.storageFiles.value(name).filePath())});
    }
    writer.add(data, edition::StorageEntry, LANG_NEUTRAL, writeCompoundStorage(streams));

    for (const ExtraEntry& extra : m_extras)
        writer.add(extra.type, extra.name, extra.language, readFile(extra.file));
    return writer.build();
}

void BookBuilder::writeBook(const QString& shellPath, const QString& bookPath) const
{
    QByteArray shell = readFile(shellPath);
    try {
        // A book given as the shell: keep only its program part.
        shell.truncate(qsizetype(Package::fromBytes(shell, shellPath).shellSize()));
    } catch (const Error&) {
        // No package in it: the whole file is the shell.
    }
    const QByteArray package = buildPackage();

    QSaveFile out(bookPath);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("cannot create %1: %2").arg(bookPath, out.errorString()));
    out.write(shell);
    out.write(package);
    if (!out.commit())
        throw Error(QStringLiteral("cannot write %1: %2").arg(bookPath, out.errorString()));
    QFile::setPermissions(bookPath, QFile::permissions(shellPath) | QFile::ExeOwner | QFile::ReadOwner |
                                        QFile::WriteOwner);
}

} // namespace kvq::builder
