#pragma once

#include "core/state/Edition.h"
#include "core/storage/Workspace.h"

#include <QString>
#include <functional>

class QRandomGenerator;

namespace kvq {

class Resources;
class StoredChoices;
class ReadingState;

// What the create phase shows as it goes, so that a step that fails leaves the window as far as
// the steps before it brought it. (The reader's name reaches the window through the reading state.)
class CreatePhaseView {
public:
    virtual ~CreatePhaseView() = default;
    virtual void showBrowserHint(const QString& hint) = 0;
    virtual void showAdvert(const AdvertBlock& advert) = 0;
};

// What the start sequence asks of the running book once its window stands on the screen: the
// page's zoom, the start page, the notes and, on a first run, the reader's name.
class StartPhaseView {
public:
    virtual ~StartPhaseView() = default;
    virtual void startZoom(const QString& editionId) = 0;
    // Opens a page of the book by its name ("P1"); the reading state is ready for its request.
    virtual void openPage(const QString& pageName) = 0;
    virtual void settleNotes(const QString& editionId, const QString& defaultNotesPath) = 0;
    // Asks for the reader's name once the events that brought the window up have been handled.
    virtual void askReaderNameSoon() = 0;
    // Tells the reader something about the start that does not stop it.
    virtual void tell(const QString& text) = 0;
};

// The steps of the main window's create and close phases that are not about widgets: reading the
// reader's state, unpacking the book into this run's workspace, reading its settings, and cleaning
// up at the end. Errors are raised to the caller, which reports them and skips the rest.
//
// It owns the edition as the create phase loads it; everyone else is handed it read-only.
class ShellLifecycle {
public:
    ShellLifecycle(const Resources& resources, StoredChoices& storedChoices, ReadingState& reading,
                   QString dataFolder, QRandomGenerator& random)
        : m_resources(resources), m_storedChoices(storedChoices), m_reading(reading),
          m_dataFolder(std::move(dataFolder)), m_random(random)
    {
    }

    const Edition& edition() const { return m_edition; }

    // CannotGoOn: the book could not be unpacked (no working folder, no room, a damaged storage
    // entry); nothing of this run is left on disk, and stopReason() says why, in Russian.
    enum class CreateOutcome { Completed, SettingsMissing, CannotGoOn };
    CreateOutcome create(CreatePhaseView& view);
    const QString& stopReason() const { return m_stopReason; }

    // Show step 1 and 2: the reader's name goes into the title and the greeting text.
    void personaliseTexts();

    // The rest of the show phase, in its order, once the window is on the screen. An edition
    // without an identifier has no place for its start page or notes: it opens neither.
    void openStartPage(StartPhaseView& view);

    struct CloseHooks {
        std::function<void()> stopGreeting;
        std::function<void()> releaseWord;
        std::function<void()> releaseExcel;
    };
    void close(const CloseHooks& hooks);

    // Writes the attachment at a path of the edition (its wordPath or excelPath) out of the storage,
    // when it is not there yet. The create phase names the attachments and leaves them packed: a
    // large one would otherwise be copied at every start, before the first page, for a reader who
    // may never open it. An attachment the book lacks stays missing, as the command's check says.
    void prepareAttachment(const QString& path);

    // The default notes file of this edition: in the shell's own folder, named after the edition.
    QString defaultNotesPath() const;

    QString storagePath() const;

private:
    void unpackStorage();
    void abandonWorkspace();
    void extractAnnounced(bool announced, const QString& stream, const QString& file, bool hidden);

    Edition m_edition;
    const Resources& m_resources;
    StoredChoices& m_storedChoices;
    ReadingState& m_reading;
    QString m_dataFolder;
    QRandomGenerator& m_random;
    // Held for the whole run, so that other starts leave this run's folder alone.
    WorkspaceFolder m_workspaceFolder;
    QString m_stopReason;
};

} // namespace kvq
