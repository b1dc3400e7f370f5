#include "EditionFolder.h"

#include "core/package/EditionFiles.h"

#include <QDir>
#include <QRegularExpression>

namespace kvq::builder {

EditionFolder EditionFolder::scan(const QString& path)
{
    EditionFolder folder;
    folder.path = path;
    static const QRegularExpression pagePattern(QStringLiteral("^p([1-9][0-9]*)\\.html?$"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression picturePattern(
        QStringLiteral("^(im[0-9]{3}|mainpic|navpic|navfonpic|topfon)\\.(jpe?g|gif|png)$"),
        QRegularExpression::CaseInsensitiveOption);

    const QFileInfoList files = QDir(path).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        const QString lower = name.toLower();
        if (lower == edition::SettingsStream)
            folder.settings = file;
        if (lower == edition::AdvertFile)
            folder.advertBlock = file;
        if (lower == edition::EditionIdFile)
            folder.editionIdFile = file;
        if (const auto m = pagePattern.match(name); m.hasMatch())
            folder.pages.insert(m.captured(1).toInt(), file);
        if (const auto m = picturePattern.match(name); m.hasMatch())
            folder.pictures.insert(m.captured(1).toUpper(), file);
        for (const QString& stream : edition::StorageStreams) {
            if (lower == stream.toLower())
                folder.storageFiles.insert(stream, file);
        }
    }
    return folder;
}

} // namespace kvq::builder
