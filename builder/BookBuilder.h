#pragma once

#include "EditionFolder.h"
#include "EditionId.h"
#include "core/package/ResourceType.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace kvq::builder {

// An entry the author adds by hand, e.g. under another language.
struct ExtraEntry {
    ResourceType type;
    QString name;
    std::uint16_t language = 0;
    QString file;
};

// Turns an edition folder into a book: a copy of the shell's executable with the package appended.
class BookBuilder {
public:
    BookBuilder(EditionFolder folder, QString editionId)
        : m_folder(std::move(folder)), m_editionId(std::move(editionId))
    {
    }

    void addExtra(const ExtraEntry& extra) { m_extras.append(extra); }

    // The package bytes: pages, pictures, the advert block, the compound storage, the extras.
    QByteArray buildPackage() const;

    // Writes the book next to its final place and renames it there, so a failed build never
    // leaves a half-written book. The shell's own package, if it carries one, is left out.
    void writeBook(const QString& shellPath, const QString& bookPath) const;

private:
    EditionFolder m_folder;
    QString m_editionId;
    QList<ExtraEntry> m_extras;
};

} // namespace kvq::builder
