/*
 * Carries out each of the book's commands by taking what it needs from the Parts references given
 * at construction and handing the work to the window, desktop service, office attachment or
 * exporter concerned. Messages go through tell, begin with the reader's name and appear over the
 * main window. The constructor makes the page exporter and the hit finder once, both on the main
 * window's view and parented to this object. The search panel is made on first use and wired to
 * the hit finder, so a chosen hit is shown in the page and closing the panel clears the marks.
 */
#include "shell/app/BookCommands.h"

#include "core/lifecycle/RunControl.h"
#include "core/office/OfficeAttachments.h"
#include "core/state/Edition.h"
#include "core/state/ReadingState.h"
#include "core/state/StoredChoices.h"
#include "core/viewer/BookSearch.h"
#include "shell/platform/DesktopServices.h"
#include "shell/web/PageHitFinder.h"
#include "shell/web/WebViewAdapter.h"
#include "shell/widgets/MessageBox.h"
#include "shell/widgets/SearchPanel.h"
#include "shell/windows/AuthorWindow.h"
#include "shell/windows/GreetingWindow.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/NotesWindow.h"
#include "shell/windows/PageExport.h"
#include "shell/windows/ReaderNameDialog.h"

namespace kvq {

// Both helpers are QObject children of this object and go with it; the exporter takes the
// edition's title as it is at construction.
BookCommands::BookCommands(const Parts& parts, QObject* parent)
    : QObject(parent), m_parts(parts),
      m_export(new PageExport(parts.mainWindow.view(), parts.mainWindow, parts.edition.settings.title, this)),
      m_hitFinder(new PageHitFinder(parts.mainWindow.view(), parts.reading, this))
{
}

void BookCommands::tell(const QString& text)
{
    MessageBox::tell(&m_parts.mainWindow, text);
}

void BookCommands::openGreeting()
{
    // An edition without a greeting gets a message instead of an empty window.
    if (!m_parts.edition.settings.hasGreeting) {
        tell(m_parts.reading.readerName() + QStringLiteral(", в издании нет мультимедийного приложения"));
        return;
    }
    m_parts.greetingWindow.present();
}

void BookCommands::openNotes()
{
    m_parts.notesWindow.showModal();
}

// The text selected in the page becomes the last line of the notes, which then open.
void BookCommands::copySelectionToNotes()
{
    const WebViewAdapter& view = m_parts.mainWindow.view();
    // Without a loaded document there is nothing to select, so the reader is asked to select text
    // and the notes stay closed.
    if (!view.hasDocument()) {
        tell(m_parts.reading.readerName() +
             QStringLiteral(", выделите текст, который Вы хотите скопировать"));
        return;
    }
    // A picture inside the selection comes as a placeholder character, which is no text.
    m_parts.notesWindow.addLine(view.selectedText().remove(QChar::ObjectReplacementCharacter));
    m_parts.notesWindow.showModal();
}

void BookCommands::openAuthor()
{
    m_parts.authorWindow.showModal();
}

void BookCommands::askReaderName()
{
    m_parts.nameDialog.showModal(); // a saved name reaches the label through the reading state
}

void BookCommands::openPartnerSite()
{
    m_parts.desktop.openUrl(m_parts.edition.settings.partnerLink);
}

void BookCommands::openAdvertLink()
{
    m_parts.desktop.openUrl(m_parts.edition.advert.brandLink);
}

void BookCommands::setBookmark()
{
    // Stored under the edition's id, so each edition keeps its own bookmark page.
    m_parts.storedChoices.storeBookmark(m_parts.edition.id, m_parts.reading.bookmarkPage());
}

void BookCommands::openWord()
{
    m_parts.office.openWord();
}

void BookCommands::openExcel()
{
    m_parts.office.openExcel();
}

void BookCommands::openSearch()
{
    // The reader's name is taken once, when the panel is made; the panel is given the main
    // window's page area and the app, and later calls only reopen it.
    if (!m_searchPanel) {
        m_searchPanel = new SearchPanel(
            new BookSearch(m_parts.resources, m_parts.reading.readerName(), m_parts.executablePath),
            m_parts.app, &m_parts.mainWindow.pageArea());
        connect(m_searchPanel, &SearchPanel::hitChosen, m_hitFinder, &PageHitFinder::show);
        connect(m_searchPanel, &SearchPanel::closed, m_hitFinder, &PageHitFinder::clearMarks);
    }
    m_searchPanel->open();
}

void BookCommands::printPage()
{
    m_export->print();
}

void BookCommands::savePageAsPdf()
{
    m_export->saveAsPdf();
}

} // namespace kvq
