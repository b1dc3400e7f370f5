/*
 * Sorts the files of one edition folder into their roles, each name matched without regard to
 * letter case. The settings, advert and edition.id files are matched by exact name, pages and
 * pictures by pattern, and stored streams by their names. Entries are visited in QDir's name
 * order, and the first file for a role keeps it. Later files for a taken role, and files with an
 * edition's extension that fit no role, are listed as strays. Broken symbolic links are kept
 * apart.
 */
#include "EditionFolder.h"

#include "core/package/EditionFiles.h"
#include "core/viewer/PageRules.h"

#include <QDir>
#include <QRegularExpression>

namespace kvq::builder {

namespace {

// The picture words as alternatives of a pattern.
QString namedPicturePattern()
{
    QStringList words;
    for (const QLatin1StringView word : pagerules::PictureWords)
        words.append(QRegularExpression::escape(QString(word)));
    // The words are joined with '|' so that a caller can place the whole list inside one group of
    // alternatives.
    return words.join(u'|');
}

} // namespace

QString numberedPicturePattern()
{
    return QRegularExpression::escape(QString(pagerules::NumberedPicturePrefix)) + QStringLiteral("[0-9]{3}");
}

EditionFolder EditionFolder::scan(const QString& path)
{
    EditionFolder folder;
    folder.path = path;
    // A leading zero does not match, so "p01.html" fits no page and ends among the strays. The
    // captured number keys the page map: "p12.htm" -> 12.
    static const QRegularExpression pagePattern(QStringLiteral("^p([1-9][0-9]*)\\.html?$"),
                                                QRegularExpression::CaseInsensitiveOption);
    // The first capture, upper-cased, is the picture's key: "im006.JPG" -> "IM006".
    static const QRegularExpression picturePattern(
        QStringLiteral("^(") + numberedPicturePattern() + u'|' + namedPicturePattern() +
            QStringLiteral(")\\.(jpe?g|gif|png|webp|bmp|ico|svg)$"),
        QRegularExpression::CaseInsensitiveOption);

    static const QRegularExpression editionLike(
        QStringLiteral("\\.(html?|jpe?g|gif|png|webp|bmp|ico|svg|ini|id|mp3|swf|doc|xls)$"),
        QRegularExpression::CaseInsensitiveOption);

    // Broken symbolic links are "system" entries to QDir.
    const QFileInfoList files = QDir(path).entryInfoList(QDir::Files | QDir::System, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (file.isSymLink() && !file.exists()) {
            folder.brokenLinks.append(file);
            continue;
        }
        // Other non-regular entries that the System filter lets in are passed over.
        if (!file.isFile())
            continue;
        const QString lower = name.toLower();
        bool packed = false;
        // The first file for a part takes it, in the folder's name order.
        auto take = [&](auto& slot) {
            if (!slot) {
                slot = file;
                packed = true;
            }
        };
        if (lower == edition::SettingsStream)
            take(folder.settings);
        if (lower == edition::AdvertFile)
            take(folder.advertBlock);
        if (lower == edition::EditionIdFile)
            take(folder.editionIdFile);
        if (const auto m = pagePattern.match(name);
            m.hasMatch() && !folder.pages.contains(m.captured(1).toInt())) {
            folder.pages.insert(m.captured(1).toInt(), file);
            packed = true;
        }
        if (const auto m = picturePattern.match(name);
            m.hasMatch() && !folder.pictures.contains(m.captured(1).toUpper())) {
            folder.pictures.insert(m.captured(1).toUpper(), file);
            packed = true;
        }
        for (const QString& stream : edition::StorageStreams) {
            if (lower == stream.toLower() && !folder.storageFiles.contains(stream)) {
                folder.storageFiles.insert(stream, file);
                packed = true;
            }
        }
        // Only names with an edition's extension count as strays, so unrelated files in the folder
        // raise nothing.
        if (!packed && editionLike.match(name).hasMatch())
            folder.strayFiles.append(file);
    }
    return folder;
}

} // namespace kvq::builder
