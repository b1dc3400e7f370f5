#pragma once

#include "core/chrome/PanelToggles.h"
#include "core/lifecycle/ShellLifecycle.h"
#include "core/state/Edition.h"

#include <QWidget>
#include <memory>

class QMenu;
class QWebEngineUrlSchemeHandler;
class QWebEngineView;

namespace kvq {

class AdvertBar;
class DesktopServices;
class LeftBar;
class NavigationHandler;
class PageMenu;
class ReadingAids;
class Resources;
class ReadingState;
class RunControl;
class TitleBar;
class WebViewAdapter;

// The main window: the book's pages in the web view, framed by the title bar, the advert bar and
// the left button bar, each of which builds and places its own controls. The window sets the bars
// and the page in their places, folds the bars, keeps the keys and menus, and passes on what the
// reader asks for; the logic lives elsewhere.
class MainWindow : public QWidget, private CreatePhaseView {
    Q_OBJECT
public:
    struct Dependencies {
        RunControl& app;
        const Edition& edition;
        ReadingState& reading;
        const Resources& resources;
        ShellLifecycle& lifecycle;
        DesktopServices& desktop;
        QWebEngineUrlSchemeHandler& resHandler;
        // The book's path as its pages' addresses name it (pagerules::addressedBookPath).
        QString executablePath;
    };
    explicit MainWindow(const Dependencies& deps);
    ~MainWindow() override;

    // The address of a page or picture inside this book.
    QString resourceAddress(const QString& name) const;

    WebViewAdapter& view() const { return *m_view; }
    // The area the page is shown in, where panels over the page stand.
    QWidget& pageArea() const;
    ReadingAids& readingAids() const { return *m_readingAids; }
    const PanelToggles& panels() const { return m_panels; }
    bool browserMode() const { return m_browserMode; }

    // Opens a page of the book by its name ("P1"), as a fresh start of the view's history.
    void openPage(const QString& pageName);
    // Renders the page being read again from the book, where it was scrolled to (the preview's
    // reload of a rebuilt book).
    void reloadShownPage();
    // The same, at a given scroll position.
    void reloadShownPageAt(QPoint place);

    // The window's own commands, public so that tests reach them as a click would.
    void toggleBottomPanel();
    void toggleTopPanel();
    void toggleLeftPanel();
    void toggleAllPanels();
    void showBrowserOrRestart();

signals:
    // What the reader asked for through the window's controls, menus and shortcuts, or through a
    // page's command link; the book's commands carry each out.
    void greetingRequested();
    void notesRequested();
    void copyToNotesRequested();
    void authorRequested();
    void readerNameRequested();
    void partnerSiteRequested();
    void advertLinkRequested();
    void bookmarkRequested();
    void wordRequested();
    void excelRequested();
    void searchRequested();
    void printRequested();
    void pdfRequested();
    void windowStateToggleRequested();

    // The window stands on the screen and its page view has started: the start page is due.
    void startPageDue();
    // The reader closed the book: stop what plays, let go of the attachments, delete this run's
    // files. Not emitted when the run was told to end without it.
    void closePhaseDue();
    // The window has closed: the run is over.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createPhase();
    void showPhase();
    void openStartPage();

    void showBrowserHint(const QString& hint) override;
    void showAdvert(const AdvertBlock& advert) override;

    void buildControls();
    void buildKeyboardPaths();
    void buildMenus();
    void buildReadingShortcuts();
    void placeForScreen();
    void placeForWidth(int width);
    void applyPanels();
    void layoutPanels();
    void showMessage(const QString& text);
    // Runs the command from the event loop, under the guard.
    void queueCommand(void (MainWindow::*command)());
    // Passes the request on from the event loop.
    void queueRequest(void (MainWindow::*request)());

    Dependencies m_deps;
    PanelToggles m_panels;
    std::unique_ptr<NavigationHandler> m_navigation;
    ReadingAids* m_readingAids = nullptr;
    bool m_shown = false;
    bool m_startPagePending = false;
    bool m_closed = false;
    bool m_browserMode = false;

    TitleBar* m_titleBar = nullptr;
    AdvertBar* m_advertBar = nullptr;
    LeftBar* m_leftBar = nullptr;
    QWebEngineView* m_engineView = nullptr;
    WebViewAdapter* m_view = nullptr;
    QMenu* m_panelMenu = nullptr;
    PageMenu* m_pageMenu = nullptr;
    QAction* m_hideAllAction = nullptr;
    QAction* m_notesAction = nullptr;
    QAction* m_searchAction = nullptr;
};

} // namespace kvq
