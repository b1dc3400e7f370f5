#pragma once

#include "core/package/Package.h"
#include "core/package/PlayerFiles.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QTimer;

namespace kvq::test {

// Builds an edition folder of editions/ into a book file the way the builder does (the shell part
// is a few stand-in bytes: the tests run the shell in their own process and only read the package).
class BookFixture {
public:
    // An edition of editions/ by its name, or any edition folder by its path; a video edition's
    // book carries the player of the folder given, by default the one the builder finds in the build.
    explicit BookFixture(const QString& edition, const QString& playerFolder = defaultPlayerFolder());
    static QString defaultPlayerFolder();

    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The video greeting's player as a video edition's book carries it, for a player made without a book.
class PlayerPackage {
public:
    PlayerPackage();
    PlayerPackage(const PlayerPackage&) = delete;
    PlayerPackage& operator=(const PlayerPackage&) = delete;
    const PlayerFiles& files() const { return m_files; }

private:
    Package m_package;
    PlayerFiles m_files{&m_package};
};

// A copy of an edition of editions/ that a test may change before building a book of it.
class EditionCopy {
public:
    explicit EditionCopy(const QString& edition);
    const QString& path() const { return m_path; }
    void remove(const QString& file) const;
    // Writes the text as Windows-1251, as an author's files are.
    void write(const QString& file, const QString& text) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Answers every message box the shell opens, keeping their texts as the reader sees them, while it
// lives.
class MessageBoxCatcher {
public:
    MessageBoxCatcher();
    ~MessageBoxCatcher();
    const QStringList& texts() const { return m_texts; }

private:
    QStringList m_texts;
    QTimer* m_timer;
};

// Stores a reader name, so a test's shell does not open the first-run dialog.
void storeReaderName(const QString& name);

} // namespace kvq::test
