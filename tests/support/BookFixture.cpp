/*
 * Gives tests their books, players, editable edition copies and a catcher for message boxes.
 * BookFixture scans an edition folder, builds its package and writes it after a fixed leading byte
 * string into a file named after the folder. PlayerPackage builds a player-only package in memory.
 * EditionCopy copies an edition's files so a test can change or delete them. storeReaderName puts
 * a reader's name into the shell's settings file.
 */
#include "BookFixture.h"

#include "BookBuilder.h"
#include "EditionFolder.h"
#include "core/package/PackageStream.h"
#include "ShownText.h"
#include "core/package/Cp1251.h"
#include "core/platform/ShellFolders.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

namespace kvq::test {

QString BookFixture::defaultPlayerFolder()
{
    return QStringLiteral(KVQ_PLAYER_DIR);
}

BookFixture::BookFixture(const QString& edition, const QString& playerFolder)
{
    // A relative name such as "sample" is looked up under the editions folder; an absolute path is
    // used as it stands.
    const QString folder =
        QFileInfo(edition).isAbsolute() ? edition : QStringLiteral(KVQ_EDITIONS_DIR "/") + edition;
    const builder::EditionFolder scanned = builder::EditionFolder::scan(folder);
    builder::BookBuilder book(scanned, builder::readEditionId(scanned));
    book.setPlayerFolder(playerFolder);
    m_path = m_dir.filePath(QStringLiteral("Книга ") + QFileInfo(folder).fileName());
    QFile file(m_path);
    // If the file cannot be opened nothing is written, and m_path names a file that does not
    // exist.
    if (file.open(QIODevice::WriteOnly)) {
        file.write("\x7F"
                   "ELF stand-in for the shell program");
        file.write(book.buildPackage());
    }
}

namespace {
Package playerPackage()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PackageStream package(buffer);
    builder::BookBuilder::writePlayer(package, QStringLiteral(KVQ_PLAYER_DIR));
    package.finish(QStringLiteral("player-only"));
    return Package::fromBytes(bytes, QStringLiteral("player"));
}
} // namespace

PlayerPackage::PlayerPackage() : m_package(playerPackage()) {}

EditionCopy::EditionCopy(const QString& edition) : m_path(m_dir.filePath(edition))
{
    const QDir source(QStringLiteral(KVQ_EDITIONS_DIR "/") + edition);
    QDir().mkpath(m_path);
    // Only the folder's top-level files are copied; subfolders are not.
    for (const QString& file : source.entryList(QDir::Files))
        QFile::copy(source.filePath(file), m_path + u'/' + file);
}

void EditionCopy::remove(const QString& file) const
{
    QFile::remove(m_path + u'/' + file);
}

void EditionCopy::write(const QString& file, const QString& text) const
{
    QFile f(m_path + u'/' + file);
    // Text is written in cp1251 and replaces the file's whole content.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(cp1251::encode(text));
}

MessageBoxCatcher::MessageBoxCatcher() : m_timer(new QTimer)
{
    m_timer->setInterval(50);
    // Every 50 ms each visible message box has its text recorded and is accepted, so a test
    // blocked in the box's own loop goes on.
    QObject::connect(m_timer, &QTimer::timeout, [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                m_texts.append(shownText(box->text(), box->textFormat()));
                box->accept();
            }
        }
    });
    m_timer->start();
}

MessageBoxCatcher::~MessageBoxCatcher()
{
    delete m_timer;
}

void storeReaderName(const QString& name)
{
    const QString path = platform::readerSettingsFile();
    // The settings folder may not exist yet; sync writes the name to disk before the shell reads
    // it.
    QDir().mkpath(QFileInfo(path).path());
    QSettings store(path, QSettings::IniFormat);
    store.setValue(QStringLiteral("Name/Value"), name);
    store.sync();
}

} // namespace kvq::test
