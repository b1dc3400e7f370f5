#include "core/lifecycle/ShellLifecycle.h"

#include "core/package/EditionFiles.h"
#include "core/package/Package.h"
#include "core/package/Resources.h"
#include "core/platform/Error.h"
#include "core/platform/FileAttributes.h"
#include "core/settings/ProfileReader.h"
#include "core/state/ReadingState.h"
#include "core/state/StoredChoices.h"
#include "core/storage/StreamExtraction.h"
#include "core/storage/Workspace.h"
#include "core/viewer/NamePlaceholder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvq {

namespace files = edition::workspace;

QString ShellLifecycle::storagePath() const
{
    return m_edition.workspace + u'/' + files::Storage;
}

QString ShellLifecycle::defaultNotesPath() const
{
    return m_edition.dataFolder + u'/' + m_edition.id + QStringLiteral(".txt");
}

ShellLifecycle::CreateOutcome ShellLifecycle::create(CreatePhaseView& view)
{
    // 1. The reader's name.
    const StoredChoices::Name name = m_storedChoices.readReaderName();
    m_reading.setReaderName(name.readerName);
    m_reading.setFirstRun(name.firstRun);

    // 2 to 7: the workspace, the book's storage in it and the settings from it. Without any of
    // them there is no book to show: the start stops, says why, and leaves nothing behind.
    const QString settingsPath = [this] {
        try {
            unpackStorage();
            const QString path = m_edition.workspace + u'/' + files::Settings;
            return extractStream(storagePath(), edition::SettingsStream, path) ? path : QString();
        } catch (const std::exception& error) {
            abandonWorkspace();
            m_stopReason = errorText(error);
            return QString();
        }
    }();
    if (!m_stopReason.isEmpty())
        return CreateOutcome::CannotGoOn;
    if (settingsPath.isEmpty())
        return CreateOutcome::SettingsMissing;
    platform::setFileAttributes(settingsPath, platform::FileAttribute::System);
    readEditionSettings(ProfileReader::fromFile(settingsPath), m_edition.settings);
    m_edition.settings.browserHint =
        replaceReaderName(m_edition.settings.browserHint, m_reading.readerName());
    view.showBrowserHint(m_edition.settings.browserHint);
    QFile::remove(settingsPath);

    // 8. The author's photo.
    extractAnnounced(m_edition.settings.hasPhoto, edition::PhotoStream, files::Photo, false);

    // 9. The advert block.
    const QString advertPath = m_edition.workspace + u'/' + files::Advert;
    m_resources.saveResourceToFile(edition::DataType, edition::AdvertEntry, advertPath);
    AdvertBlock advert = readAdvertBlock(ProfileReader::fromFile(advertPath));
    QFile::remove(advertPath);
    for (QString* text : {&advert.heading, &advert.line1, &advert.line2, &advert.linkText})
        *text = replaceReaderName(*text, m_reading.readerName());
    m_edition.advert = advert;
    view.showAdvert(m_edition.advert);

    // 10, 11. The attachments the settings announce: their places now, their bytes on first use
    // (prepareAttachment).
    if (m_edition.settings.hasWord)
        m_edition.wordPath = m_edition.workspace + u'/' + files::Word;
    if (m_edition.settings.hasExcel)
        m_edition.excelPath = m_edition.workspace + u'/' + files::Excel;
    return CreateOutcome::Completed;
}

void ShellLifecycle::unpackStorage()
{
    // 2, 3. This run's workspace in the shell's own folder.
    m_edition.dataFolder = m_dataFolder;
    // What earlier runs left behind (a saved name, a fatal stop, a crash) goes first.
    createFolderPath(m_edition.dataFolder);
    removeAbandonedWorkspaces(m_edition.dataFolder);
    m_workspaceFolder = makeWorkspaceFolder(m_random, m_edition.dataFolder);
    m_edition.workspace = workspacePath(m_edition.dataFolder, m_workspaceFolder.number);
    platform::setFileAttributes(m_edition.workspace, platform::FileAttribute::Hidden);

    // 4, 5. The book's storage, and the edition it belongs to.
    m_resources.saveResourceToFile(edition::DataType, edition::StorageEntry, storagePath());
    platform::setFileAttributes(storagePath(), platform::FileAttribute::Hidden);
    m_edition.id = m_resources.package().editionId();
}

void ShellLifecycle::abandonWorkspace()
{
    if (m_edition.workspace.isEmpty())
        return;
    for (const QString& file : {QString(files::Storage), QString(files::Settings)})
        QFile::remove(m_edition.workspace + u'/' + file);
    removeWorkspaceFolder(m_edition.workspace);
    m_edition.workspace.clear();
    m_workspaceFolder = {};
}

void ShellLifecycle::prepareAttachment(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return;
    if (path == m_edition.wordPath)
        extractAnnounced(m_edition.settings.hasWord, edition::WordStream, files::Word, true);
    else if (path == m_edition.excelPath)
        extractAnnounced(m_edition.settings.hasExcel, edition::ExcelStream, files::Excel, true);
}

void ShellLifecycle::extractAnnounced(bool announced, const QString& stream, const QString& file, bool hidden)
{
    if (!announced)
        return;
    const QString target = m_edition.workspace + u'/' + file;
    if (extractStream(storagePath(), stream, target) && hidden)
        platform::setFileAttributes(target, platform::FileAttribute::Hidden);
}

void ShellLifecycle::personaliseTexts()
{
    m_edition.settings.title = replaceReaderName(m_edition.settings.title, m_reading.readerName());
    m_edition.settings.greetingText =
        replaceReaderName(m_edition.settings.greetingText, m_reading.readerName());
}

void ShellLifecycle::openStartPage(StartPhaseView& view)
{
    if (!m_edition.id.isEmpty()) {
        view.startZoom(m_edition.id);
        m_reading.setStartPage(m_storedChoices.settleStartPage(m_edition.id));
        // The view reports a request while the page opens, so the flag is cleared first: the start
        // page's request is the first one the navigation rules take with it false.
        m_reading.setPageLoaded(false);
        view.openPage(m_reading.startPage());
        view.settleNotes(m_edition.id, defaultNotesPath());
        // A store that takes no writes (a read-only or full settings folder) does not stop the
        // book: it reads as usual, and the reader learns once what it will not remember.
        if (const std::optional<QString> unkept = m_storedChoices.takeUnkept())
            view.tell(*unkept +
                      QStringLiteral(".\nКнига откроется как обычно, но не запомнит страницу, на которой вы "
                                     "остановились, и другие ваши настройки."));
    }
    // Asked only now that the window stands on the screen: asked before, the dialog would lie
    // under the book, which waits for it.
    if (m_reading.firstRun())
        view.askReaderNameSoon();
}

void ShellLifecycle::close(const CloseHooks& hooks)
{
    const EditionSettings& s = m_edition.settings;
    if (hooks.stopGreeting)
        hooks.stopGreeting();
    if (m_edition.workspace.isEmpty())
        return; // the create phase stopped before it made a workspace: nothing of ours to delete
    auto remove = [this](const QString& file) { QFile::remove(m_edition.workspace + u'/' + file); };
    if (s.hasWord) {
        if (hooks.releaseWord)
            hooks.releaseWord();
        remove(files::Word);
    }
    if (s.hasExcel) {
        if (hooks.releaseExcel)
            hooks.releaseExcel();
        remove(files::Excel);
    }
    if (s.hasPhoto)
        remove(files::Photo);
    if (s.hasGreeting) {
        if (s.greetingKind == u"Video")
            remove(edition::VideoStream);
        if (s.greetingKind == u"Audio")
            remove(edition::AudioStream);
    }
    remove(files::Storage);
    removeWorkspaceFolder(m_edition.workspace);
}

} // namespace kvq
