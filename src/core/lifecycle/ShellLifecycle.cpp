#include "core/lifecycle/ShellLifecycle.h"

#include "core/package/EditionFiles.h"
#include "core/package/Package.h"
#include "core/package/Resources.h"
#include "core/platform/FileAttributes.h"
#include "core/settings/ProfileReader.h"
#include "core/state/ReaderState.h"
#include "core/storage/StreamExtraction.h"
#include "core/storage/Workspace.h"
#include "core/viewer/NamePlaceholder.h"

#include <QDir>
#include <QFile>

namespace kvq {

namespace files = edition::workspace;

QString ShellLifecycle::storagePath() const
{
    return m_state.Workspace + u'/' + files::Storage;
}

QString ShellLifecycle::defaultNotesPath() const
{
    return m_state.WindowsDir + u'/' + m_state.EditionId + QStringLiteral(".txt");
}

ShellLifecycle::CreateOutcome ShellLifecycle::create(CreatePhaseView& view)
{
    // 1. The reader's name.
    const ReaderState::Name name = m_readerState.readReaderName();
    m_state.ReaderName = name.readerName;
    m_state.FirstRun = name.firstRun;
    view.showReaderName(m_state.ReaderName);

    // 2, 3. This run's workspace in the shell's own folder.
    m_state.WindowsDir = m_dataFolder;
    // What earlier runs left behind (a saved name, a fatal stop, a crash) goes first.
    createFolderPath(m_state.WindowsDir);
    removeAbandonedWorkspaces(m_state.WindowsDir);
    m_workspaceFolder = makeWorkspaceFolder(m_random, m_state.WindowsDir);
    m_state.Workspace = workspacePath(m_state.WindowsDir, m_workspaceFolder.number);
    platform::setFileAttributes(m_state.Workspace, platform::FileAttribute::Hidden);

    // 4, 5. The book's storage, and the edition it belongs to.
    m_resources.saveResourceToFile(edition::DataType, edition::StorageEntry, storagePath());
    platform::setFileAttributes(storagePath(), platform::FileAttribute::Hidden);
    m_state.EditionId = m_resources.package().editionId();

    // 7. The edition's settings.
    const QString settingsPath = m_state.Workspace + u'/' + files::Settings;
    if (!extractStream(storagePath(), edition::SettingsStream, settingsPath))
        return CreateOutcome::SettingsMissing;
    platform::setFileAttributes(settingsPath, platform::FileAttribute::System);
    readEditionSettings(ProfileReader::fromFile(settingsPath), m_state.Settings);
    m_state.Settings.browserHint = replaceReaderName(m_state.Settings.browserHint, m_state.ReaderName);
    view.showBrowserHint(m_state.Settings.browserHint);
    QFile::remove(settingsPath);

    // 8. The author's photo.
    extractAnnounced(m_state.Settings.hasPhoto, edition::PhotoStream, files::Photo, false);

    // 9. The advert block.
    const QString advertPath = m_state.Workspace + u'/' + files::Advert;
    m_resources.saveResourceToFile(edition::DataType, edition::AdvertEntry, advertPath);
    AdvertBlock advert = readAdvertBlock(ProfileReader::fromFile(advertPath));
    QFile::remove(advertPath);
    for (QString* text : {&advert.heading, &advert.line1, &advert.line2, &advert.linkText})
        *text = replaceReaderName(*text, m_state.ReaderName);
    m_state.Advert = advert;
    view.showAdvert(m_state.Advert);

    // 10, 11. The attachments the settings announce.
    if (m_state.Settings.hasWord) {
        extractAnnounced(true, edition::WordStream, files::Word, true);
        m_state.WordPath = m_state.Workspace + u'/' + files::Word;
    }
    if (m_state.Settings.hasExcel) {
        extractAnnounced(true, edition::ExcelStream, files::Excel, true);
        m_state.ExcelPath = m_state.Workspace + u'/' + files::Excel;
    }
    return CreateOutcome::Completed;
}

void ShellLifecycle::extractAnnounced(bool announced, const QString& stream, const QString& file, bool hidden)
{
    if (!announced)
        return;
    const QString target = m_state.Workspace + u'/' + file;
    if (extractStream(storagePath(), stream, target) && hidden)
        platform::setFileAttributes(target, platform::FileAttribute::Hidden);
}

void ShellLifecycle::personaliseTexts()
{
    m_state.Settings.title = replaceReaderName(m_state.Settings.title, m_state.ReaderName);
    m_state.Settings.greetingText = replaceReaderName(m_state.Settings.greetingText, m_state.ReaderName);
}

void ShellLifecycle::close(const CloseHooks& hooks)
{
    const EditionSettings& s = m_state.Settings;
    if (hooks.stopGreeting)
        hooks.stopGreeting();
    if (m_state.Workspace.isEmpty())
        return; // the create phase stopped before it made a workspace: nothing of ours to delete
    auto remove = [this](const QString& file) { QFile::remove(m_state.Workspace + u'/' + file); };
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
    removeWorkspaceFolder(m_state.Workspace);
}

} // namespace kvq
