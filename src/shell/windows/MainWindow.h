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
class Resources;
class ReaderState;
class ReadingState;
class RunControl;
class NotesWindow;
class AuthorWindow;
class ReaderNameDialog;
class GreetingWindow;
class WebViewAdapter;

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
    const PanelToggles& panels() const { return m_panels; }
    bool windowedMode() const { return m_windowedMode; }
    bool browserMode() const { return m_browserMode; }

    // The commands, public so that page command links and tests reach them as a click would.
    void nizbutClick();
    void topbutClick();
    void leftpanel2Click();
    void N1Click();
    void N3Click();
    void N6Click();
    void multClick();
    void memobutClick();
    void N4Click();
    void authorbutClick();
    void userlabelClick();
    void logoimageClick();
    void rebr4Click();
    void toppanelDblClick();
    void webbutClick();
    void openWord();
    void openExcel();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();

    void showReaderName(const QString& name);
    void showBrowserHint(const QString& hint) override;
    void showAdvert(const AdvertBlock& advert) override;

    void buildControls();
    void buildMenus();
    void placeForScreen();
    void layOutLeftBar();
    void applyPanels();
    void layoutPanels();
    void showMessage(const QString& text);

    Dependencies m_deps;
    ToolWindows m_tools;
    PanelToggles m_panels;
    std::unique_ptr<NavigationHandler> m_handler;
    bool m_shown = false;
    bool m_closed = false;
    bool m_windowedMode = false;
    bool m_browserMode = false;

    QWidget* toppanel = nullptr;
    QLabel* proektname = nullptr;
    QToolButton* minbut = nullptr;
    QToolButton* closebut = nullptr;
    QToolButton* topbut = nullptr;
    QWidget* nizpanel = nullptr;
    QToolButton* nizbut = nullptr;
    QLabel* rebr1 = nullptr;
    QLabel* rebr2 = nullptr;
    QLabel* rebr3 = nullptr;
    HoverLabel* rebr4 = nullptr;
    LogoImage* logoimage = nullptr;
    QWidget* leftpanel = nullptr;
    QToolButton* leftpanel2 = nullptr;
    QLabel* Label1 = nullptr;
    HoverLabel* userlabel = nullptr;
    QToolButton* authorbut = nullptr;
    QToolButton* mult = nullptr;
    QToolButton* memobut = nullptr;
    QToolButton* wordbut = nullptr;
    QToolButton* excelbut = nullptr;
    QToolButton* webbut = nullptr;
    QWebEngineView* wb = nullptr;
    WebViewAdapter* m_view = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* N1 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QAction* N6 = nullptr;
};

} // namespace kvq
