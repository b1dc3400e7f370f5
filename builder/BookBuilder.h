#pragma once

#include "EditionFolder.h"
#include "EditionId.h"
#include "core/package/ResourceType.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryFile>
#include <atomic>
#include <cstdint>
#include <memory>

namespace kvq {
class PackageStream;
}

namespace kvq::builder {

// An entry the author adds by hand, e.g. under another language.
struct ExtraEntry {
    ResourceType type;
    QString name;
    std::uint16_t language = 0;
    QString file;
};

// How far the packing has come, read by another thread that shows it; cancelled, the packing stops at
// the next file.
struct PackProgress {
    std::atomic<qint64> done{0};
    qint64 total = 0;
    std::atomic<bool> cancelled{false};
};

// A book being written next to its final place: the shell program and the entries are in, the
// package's directory (which names the edition) is still to come. Destroyed unfinished, it leaves
// nothing behind, so a failed build never leaves a half-written book; finished, it replaces the book
// in one rename. Like a compiler's output, it is not forced to the disk before that.
class PendingBook {
public:
    // Makes the book's file beside its place.
    PendingBook(const QString& shellPath, const QString& bookPath);
    ~PendingBook();

    // The shell program first, then the package; the shell's own package, if it carries one (a book
    // given as the shell), is left out.
    void writeShell();
    PackageStream& package() { return *m_package; }

    // The directory and the trailer, then the book in its place, executable like its shell.
    void finish(const QString& editionId);

private:
    QString m_shellPath;
    QString m_bookPath;
    QTemporaryFile m_file;
    std::unique_ptr<PackageStream> m_package;
};

// Turns an edition folder into a book: a copy of the shell's executable with the package appended.
class BookBuilder {
public:
    explicit BookBuilder(EditionFolder folder, QString editionId = {})
        : m_folder(std::move(folder)), m_editionId(std::move(editionId))
    {
    }

    void addExtra(const ExtraEntry& extra) { m_extras.append(extra); }

    // The video greeting's player, as found by findPlayer (empty: none found). A book takes it in
    // only when its edition has a video greeting; such an edition without a player cannot be built.
    void setPlayerFolder(const QString& folder) { m_playerFolder = folder; }
    // Whether the edition's settings switch on a video greeting, as the book reads them.
    bool needsPlayer() const;

    // The bytes every entry will take: what progress counts towards.
    qint64 packedSize() const;

    // Pages, pictures, the advert block, the compound storage, the player when the edition has a
    // video greeting, the extras, in that order.
    void writeEntries(PackageStream& package, PackProgress* progress = nullptr) const;

    // The package bytes, with the identifier given at construction.
    QByteArray buildPackage() const;

    // The whole book in one go, with the identifier given at construction.
    void writeBook(const QString& shellPath, const QString& bookPath) const;

    // The player's files as a book carries them: each file of the folder, compressed, an entry of
    // its own.
    static void writePlayer(PackageStream& package, const QString& playerFolder);

private:
    void writeSearchIndex(PackageStream& package) const;
    EditionFolder m_folder;
    QString m_editionId;
    QList<ExtraEntry> m_extras;
    QString m_playerFolder;
};

} // namespace kvq::builder
