#pragma once

#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace kvq::builder {

// What an edition folder holds, by role. File names match without regard to letter case.
struct EditionFolder {
    QString path;
    std::optional<QFileInfo> settings;      // settings.ini
    std::optional<QFileInfo> advertBlock;   // advblock.ini
    std::optional<QFileInfo> editionIdFile; // edition.id
    QMap<int, QFileInfo> pages;             // page number -> p<N>.html
    QMap<QString, QFileInfo> pictures;      // "IM000", or a picture word in capitals -> file
    QMap<QString, QFileInfo> storageFiles;  // stream name as stored ("Word.doc") -> file
    // Files that look like parts of an edition but are not packed: misnamed ("p01.html", "im1.jpg")
    // or a second file for a part already taken ("p1.htm" beside "p1.html").
    QList<QFileInfo> strayFiles;
    // Symbolic links to nothing: the author meant a file there, and the book gets none.
    QList<QFileInfo> brokenLinks;

    static EditionFolder scan(const QString& path);
};

// A numbered picture's name: the numbered pictures' prefix and three digits, "im006" (as a pattern).
QString numberedPicturePattern();

} // namespace kvq::builder
