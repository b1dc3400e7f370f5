#pragma once

#include "core/lifecycle/ShellLifecycle.h"

namespace kvq {

class BookCommands;
class MainWindow;
class NotesWindow;
class ReaderState;
class RunControl;

// The start sequence's steps carried out on the running book's windows.
class BookStart : public StartPhaseView {
public:
    BookStart(MainWindow& mainWindow, NotesWindow& notesWindow, BookCommands& commands,
              ReaderState& readerState, RunControl& app)
        : m_mainWindow(mainWindow), m_notesWindow(notesWindow), m_commands(commands),
          m_readerState(readerState), m_app(app)
    {
    }

    void startZoom(const QString& editionId) override;
    void openPage(const QString& pageName) override;
    void settleNotes(const QString& editionId, const QString& defaultNotesPath) override;
    void askReaderNameSoon() override;

private:
    MainWindow& m_mainWindow;
    NotesWindow& m_notesWindow;
    BookCommands& m_commands;
    ReaderState& m_readerState;
    RunControl& m_app;
};

} // namespace kvq
