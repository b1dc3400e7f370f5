#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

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

    // A file's bytes as the book stores them.
    static QByteArray packed(const QByteArray& bytes);

private:
    const Package* m_package;
    mutable QHash<QString, QByteArray> m_inflated;
};

} // namespace kvq
