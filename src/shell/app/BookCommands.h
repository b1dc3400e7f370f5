#pragma once

#include <QObject>
#include <QString>

namespace kvq {

class AuthorWindow;
class BookSearch;
class DesktopServices;
class GreetingWindow;
class MainWindow;
class NotesWindow;
class OfficeAttachments;
class PageExport;
class PageHitFinder;
class ReaderNameDialog;
class StoredChoices;
class ReadingState;
class Resources;
class RunControl;
class SearchPanel;
struct Edition;

// The book's commands as a reader gives them: from the main window's controls, menus and shortcuts,
// and from a page's command links, which the main window passes on as requests. Each opens the side
// window, the desktop's program or the export it names. Errors are raised to the guarded path that
// runs the command.
class BookCommands : public QObject {
    Q_OBJECT
public:
    struct Parts {
        RunControl& app;
        const Edition& edition;
        ReadingState& reading;
        StoredChoices& storedChoices;
        const Resources& resources;
        QString executablePath;
        DesktopServices& desktop;
        OfficeAttachments& office;
        MainWindow& mainWindow;
        NotesWindow& notesWindow;
        AuthorWindow& authorWindow;
        ReaderNameDialog& nameDialog;
        GreetingWindow& greetingWindow;
    };
    explicit BookCommands(const Parts& parts, QObject* parent = nullptr);

    void openGreeting();
    void openNotes();
    void copySelectionToNotes();
    void openAuthor();
    void askReaderName();
    void openPartnerSite();
    void openAdvertLink();
    void setBookmark();
    void openWord();
    void openExcel();
    void openSearch();
    void printPage();
    void savePageAsPdf();

private:
    void tell(const QString& text);

    Parts m_parts;
    PageExport* m_export;
    PageHitFinder* m_hitFinder;
    SearchPanel* m_searchPanel = nullptr; // made when the reader first searches
};

} // namespace kvq
