#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace kvq {

class Package;

// The video greeting's player as a book carries it: the package entries of the type "PLAYER". A file
// is inflated the first time it is asked for and kept in memory for the rest of the run.
class PlayerFiles {
public:
    // Without a package (a program that carries none), there is no player.
    explicit PlayerFiles(const Package* package) : m_package(package) {}

    // Whether the book carries the player's entry point.
    bool present() const;

    // The file's bytes. Raises kvq::Error with the reader's message when the book carries no such
    // file or its entry is damaged; the technical reason goes to the log.
    QByteArray file(const QString& name) const;

    // The same in steps, so that the inflating, the long part, can run on another thread: a file
    // already inflated; else its stored bytes, copied out of the book (raises as file() does); the
    // inflating of those bytes, which touches nothing of this object (raises as file() does); and
    // the inflated file kept for the rest of the run.
    std::optional<QByteArray> inflated(const QString& name) const;
    QByteArray stored(const QString& name) const;
    static QByteArray inflate(const QString& name, const QByteArray& stored);
    void keep(const QString& name, const QByteArray& bytes) const;

    // A file's bytes as the book stores them.
    static QByteArray packed(const QByteArray& bytes);

private:
    const Package* m_package;
    mutable QHash<QString, QByteArray> m_inflated;
};

} // namespace kvq
