/*
 * Carries out the steps of the start sequence on the running book: each override passes the step
 * on to the main window, its reading aids, the notes window or the book's commands, adding the
 * stored choices or the run control where a step needs them. It holds only references, so
 * everything passed to its constructor must outlive it.
 */
#pragma once

#include "core/lifecycle/ShellLifecycle.h"

namespace kvq {

class BookCommands;
class MainWindow;
class NotesWindow;
class StoredChoices;
class RunControl;

// The start sequence's steps carried out on the running book's windows.
class BookStart : public StartPhaseView {
public:
    BookStart(MainWindow& mainWindow, NotesWindow& notesWindow, BookCommands& commands,
              StoredChoices& storedChoices, RunControl& app)
        : m_mainWindow(mainWindow), m_notesWindow(notesWindow), m_commands(commands),
          m_storedChoices(storedChoices), m_app(app)
    {
    }

    void startZoom(const QString& editionId) override;
    void openPage(const QString& pageName) override;
    void settleNotes(const QString& editionId, const QString& defaultNotesPath) override;
    void askReaderNameSoon() override;
    void tell(const QString& text) override;

private:
    MainWindow& m_mainWindow;
    NotesWindow& m_notesWindow;
    BookCommands& m_commands;
    StoredChoices& m_storedChoices;
    RunControl& m_app;
};

} // namespace kvq
