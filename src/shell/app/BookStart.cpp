#include "shell/app/BookStart.h"

#include "core/lifecycle/RunControl.h"
#include "shell/app/BookCommands.h"
#include "shell/web/ReadingAids.h"
#include "shell/widgets/GuardedCommands.h"
#include "shell/widgets/MessageBox.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/NotesWindow.h"

#include <QTimer>

namespace kvq {

void BookStart::startZoom(const QString& editionId)
{
    m_mainWindow.readingAids().startZoom(m_storedChoices, editionId);
}

void BookStart::openPage(const QString& pageName)
{
    m_mainWindow.openPage(pageName);
}

void BookStart::settleNotes(const QString& editionId, const QString& defaultNotesPath)
{
    m_notesWindow.settleNotes(m_storedChoices, editionId, defaultNotesPath);
}

// From the event loop, after the start that brought the window up has run to its end. A run that is
// ending by then (its settings are missing) asks nobody for a name.
void BookStart::askReaderNameSoon()
{
    QTimer::singleShot(0, &m_mainWindow, guardedCommand(m_app, &m_commands, [this] {
                           if (!m_app.terminateRequested())
                               m_commands.askReaderName();
                       }));
}

void BookStart::tell(const QString& text)
{
    MessageBox::tell(&m_mainWindow, text);
}

} // namespace kvq
