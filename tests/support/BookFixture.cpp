#include "BookFixture.h"

#include "BookBuilder.h"
#include "EditionFolder.h"
#include "platform/ShellFolders.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace kvq::test {

BookFixture::BookFixture(const QString& edition)
{
    const QString folder = QStringLiteral(KVQ_EDITIONS_DIR "/") + edition;
    const builder::EditionFolder scanned = builder::EditionFolder::scan(folder);
    const builder::BookBuilder book(scanned, builder::readEditionId(scanned));
    m_path = m_dir.filePath(QStringLiteral("Книга ") + edition);
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("\x7F" "ELF stand-in for the shell program");
        file.write(book.buildPackage());
    }
}

void storeReaderName(const QString& name)
{
    const QString path = platform::readerSettingsFile();
    QDir().mkpath(QFileInfo(path).path());
    QSettings store(path, QSettings::IniFormat);
    store.setValue(QStringLiteral("Name/Value"), name);
    store.sync();
}

} // namespace kvq::test
