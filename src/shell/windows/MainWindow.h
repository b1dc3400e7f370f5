#pragma once

#include "core/chrome/PanelToggles.h"
#include "core/lifecycle/ShellLifecycle.h"
#include "core/state/Edition.h"

#include <QWidget>
#include <memory>

class QLabel;
class QMenu;
class QToolButton;
class QWebEngineUrlSchemeHandler;
class QWebEngineView;

namespace kvq {

class DesktopServices;
class HoverLabel;
class LogoImage;
class NavigationHandler;
class OfficeAttachments;
class PageMenu;
class ReadingAids;
class Resources;
class ReaderState;
class ReadingState;
class RunControl;
class NotesWindow;
class AuthorWindow;
class ReaderNameDialog;
class GreetingWindow;
class FullScreenKeeper;
class WebViewAdapter;
class SearchPanel;
class PageHitFinder;
namespace platform {
class PagePrinter;
}

// The main window: the book's pages in the web view, framed by the title bar, the advert bar and
// the left button bar. It wires controls to the shell's logic; the logic lives elsewhere.
class MainWindow : public QWidget, private CreatePhaseView {
    Q_OBJECT
public:
    struct Dependencies {
        RunControl& app;
        const Edition& edition;
        ReadingState& reading;
        const Resources& resources;
        ReaderState& readerState;
        ShellLifecycle& lifecycle;
        DesktopServices& desktop;
        QWebEngineUrlSchemeHandler& resHandler;
        QString executablePath;
        OfficeAttachments& office;
    };
    explicit MainWindow(const Dependencies& deps);
    ~MainWindow() override;

    struct ToolWindows {
        NotesWindow* notesWindow = nullptr;
        AuthorWindow* authorWindow = nullptr;
        ReaderNameDialog* nameDialog = nullptr;
        GreetingWindow* greetingWindow = nullptr;
    };
    void setToolWindows(const ToolWindows& windows) { m_tools = windows; }

    // The address of a page or picture inside this book.
    QString resourceAddress(const QString& name) const;

    WebViewAdapter& view() const { return *m_view; }
    ReadingAids& readingAids() const { return *m_readingAids; }
    const PanelToggles& panels() const { return m_panels; }
    bool windowedMode() const { return m_windowedMode; }
    bool browserMode() const { return m_browserMode; }

    // The commands, public so that page command links and tests reach them as a click would. The
    // controls, menus and shortcuts reach them through the guarded path (GuardedCommands.h); a
    // direct call raises what the command raises.
    void toggleBottomPanel();
    void toggleTopPanel();
    void toggleLeftPanel();
    void toggleAllPanels();
    void setBookmark();
    void openGreeting();
    void openNotes();
    void copySelectionToNotes();
    void openAuthor();
    void askReaderName();
    void openPartnerSite();
    void openAdvertLink();
    void toggleWindowedMode();
    void showBrowserOrRestart();
    void openWord();
    void openExcel();
    void openSearch();
    QString pageTitle() const;
    void printPage();
    void savePageAsPdf();

signals:
    // The window has closed, and every side window with it: the run is over.
    void closed();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createPhase();
    void showPhase();
    void openStartPage();
    void closePhase();
    void closeToolWindows();

    void showReaderName(const QString& name);
    void showBrowserHint(const QString& hint) override;
    void showAdvert(const AdvertBlock& advert) override;

    void buildControls();
    void nameControls();
    void nameToggles();
    void buildKeyboardPaths();
    void buildMenus();
    void buildReadingShortcuts();
    void placeForScreen();
    void keepFullScreen();
    void keepKeyboard();
    void layOutLeftBar();
    void applyPanels();
    void layoutPanels();
    void showMessage(const QString& text);
    // Runs the command from the event loop, under the guard.
    void queueCommand(void (MainWindow::*command)());

    Dependencies m_deps;
    ToolWindows m_tools;
    PanelToggles m_panels;
    std::unique_ptr<NavigationHandler> m_navigation;
    ReadingAids* m_readingAids = nullptr;
    bool m_shown = false;
    bool m_startPagePending = false;
    bool m_closed = false;
    bool m_windowedMode = false;
    FullScreenKeeper* m_fullScreen;
    bool m_browserMode = false;

    QWidget* m_topPanel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QToolButton* m_minimiseButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_topToggle = nullptr;
    QWidget* m_bottomPanel = nullptr;
    QToolButton* m_bottomToggle = nullptr;
    QLabel* m_advertHeading = nullptr;
    QLabel* m_advertLine1 = nullptr;
    QLabel* m_advertLine2 = nullptr;
    HoverLabel* m_advertLink = nullptr;
    LogoImage* m_logo = nullptr;
    QWidget* m_leftPanel = nullptr;
    QToolButton* m_leftToggle = nullptr;
    QLabel* m_nameCaption = nullptr;
    HoverLabel* m_readerNameLabel = nullptr;
    QToolButton* m_authorButton = nullptr;
    QToolButton* m_greetingButton = nullptr;
    QToolButton* m_notesButton = nullptr;
    QToolButton* m_wordButton = nullptr;
    QToolButton* m_excelButton = nullptr;
    QToolButton* m_webButton = nullptr;
    QWebEngineView* m_engineView = nullptr;
    WebViewAdapter* m_view = nullptr;
    QMenu* m_panelMenu = nullptr;
    PageMenu* m_pageMenu = nullptr;
    QAction* m_hideAllAction = nullptr;
    QAction* m_notesAction = nullptr;
    QAction* m_searchAction = nullptr;
    SearchPanel* m_searchPanel = nullptr; // made when the reader first searches
    PageHitFinder* m_hitFinder = nullptr;
    platform::PagePrinter* m_pagePrinter = nullptr;
};

} // namespace kvq
