#include "shell/windows/MainWindow.h"

#include "core/lifecycle/RunControl.h"
#include "core/platform/Error.h"
#include "core/state/ReadingState.h"
#include "core/viewer/NavigationHandler.h"
#include "shell/platform/DesktopServices.h"
#include "shell/web/PageInput.h"
#include "shell/web/ReadingAids.h"
#include "shell/web/WebViewAdapter.h"
#include "shell/widgets/ControlBuilders.h"
#include "shell/widgets/GuardedCommands.h"
#include "shell/widgets/MessageBox.h"
#include "shell/widgets/PageFocusSwitch.h"
#include "shell/widgets/PageMenu.h"
#include "shell/widgets/WindowRole.h"
#include "shell/windows/AdvertBar.h"
#include "shell/windows/LeftBar.h"
#include "shell/windows/MinimiseShell.h"
#include "shell/windows/TitleBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

// The window's pictures live in a resource of a static library, which is not registered by itself.
static void initShellPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace kvq {

namespace {
constexpr int Frame = 2;
} // namespace

MainWindow::MainWindow(const Dependencies& deps)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_deps(deps)
{
    initShellPictures();
    setWindowTitle(QStringLiteral("Kavquill BOOK"));
    accessibility::setWindowRole(this, QAccessible::Window);
    setFont(controls::face(QStringLiteral("MS Sans Serif"), 11));
    buildControls();
    buildKeyboardPaths();
    buildMenus();
    // The name label follows the reader's name wherever it is set: the create phase, the name dialog.
    connect(&m_deps.reading, &ReadingState::readerNameChanged, m_leftBar, &LeftBar::showReaderName);
    createPhase();
}

MainWindow::~MainWindow()
{
    // The adapter lets go of its page through the view: it goes first.
    delete m_view;
}

void MainWindow::buildControls()
{
    controls::setBackground(this, Qt::black); // the 2-pixel frame
    // Bars are placed by layoutPanels(); the controls on them at their design places.
    m_titleBar = new TitleBar(this);
    m_advertBar = new AdvertBar(this);
    m_leftBar = new LeftBar(this);

    m_engineView = new QWebEngineView(this);
    m_engineView->setObjectName(QStringLiteral("wb"));
    m_engineView->setAccessibleName(QStringLiteral("Страница книги"));
    // Shown, the view starts the page engine: it waits for the start page (openStartPage).
    m_engineView->hide();
    controls::composeThroughOpenGl(this);
    m_view = new WebViewAdapter(*m_engineView, m_deps.resHandler, m_deps.desktop, m_deps.app, this);

    ErrorReporter& errors = m_deps.app;
    connectCommand(errors, m_titleBar, &TitleBar::minimiseClicked, this, &minimiseShell);
    connectCommand(errors, m_titleBar, &TitleBar::closeClicked, this, &QWidget::close);
    connectCommand(errors, m_titleBar, &TitleBar::toggleClicked, this, &MainWindow::toggleTopPanel);
    connectCommand(errors, m_advertBar, &AdvertBar::toggleClicked, this, &MainWindow::toggleBottomPanel);
    connectCommand(errors, m_leftBar, &LeftBar::toggleClicked, this, &MainWindow::toggleLeftPanel);
    connectCommand(errors, m_leftBar, &LeftBar::webClicked, this, &MainWindow::showBrowserOrRestart);
    // Requests go on as signals; the commands that take them run under the guard.
    connect(m_titleBar, &TitleBar::doubleClicked, this, &MainWindow::windowStateToggleRequested);
    connect(m_advertBar, &AdvertBar::advertLinkClicked, this, &MainWindow::advertLinkRequested);
    connect(m_advertBar, &AdvertBar::logoClicked, this, &MainWindow::partnerSiteRequested);
    connect(m_leftBar, &LeftBar::readerNameClicked, this, &MainWindow::readerNameRequested);
    connect(m_leftBar, &LeftBar::authorClicked, this, &MainWindow::authorRequested);
    connect(m_leftBar, &LeftBar::greetingClicked, this, &MainWindow::greetingRequested);
    connect(m_leftBar, &LeftBar::notesClicked, this, &MainWindow::notesRequested);
    connect(m_leftBar, &LeftBar::wordClicked, this, &MainWindow::wordRequested);
    connect(m_leftBar, &LeftBar::excelClicked, this, &MainWindow::excelRequested);

    // The title turns yellow while a mouse button is held on the bottom strip.
    connect(m_advertBar, &AdvertBar::toggleHeld, m_titleBar, &TitleBar::holdTitle);
}

// Tab goes round the controls from the title bar over the advert bar to the left bar, whose last
// control leads into the page, and out of the page back to the title bar. The page stays at the end
// of the round, where the engine puts each surface it makes for a page. F6 goes between the page and
// the controls, and the page has the keyboard when the book opens, as it had before any control
// could take it.
void MainWindow::buildKeyboardPaths()
{
    controls::setTabChain(m_titleBar->keyboardControls() + m_advertBar->keyboardControls() +
                          m_leftBar->keyboardControls());
    auto* pageOrControls = new PageFocusSwitch(*m_engineView, m_leftBar->firstFeature(), this);
    auto* f6 = new QAction(this);
    f6->setShortcut(QKeySequence(Qt::Key_F6));
    f6->setShortcutContext(Qt::WindowShortcut);
    connect(f6, &QAction::triggered, pageOrControls, &PageFocusSwitch::switchFocus);
    addAction(f6);
    // Full screen or windowed, as a double click on the title bar toggles it.
    auto* f11 = new QAction(this);
    f11->setObjectName(QStringLiteral("windowstate"));
    f11->setShortcut(QKeySequence(Qt::Key_F11));
    f11->setShortcutContext(Qt::WindowShortcut);
    connect(f11, &QAction::triggered, this, &MainWindow::windowStateToggleRequested);
    addAction(f11);
}

void MainWindow::buildMenus()
{
    ErrorReporter& errors = m_deps.app;
    m_panelMenu = new QMenu(this);
    m_panelMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_hideAllAction = m_panelMenu->addAction(PanelToggles::HideAll);
    m_hideAllAction->setObjectName(QStringLiteral("N1"));
    m_hideAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    m_panelMenu->addSeparator();
    m_notesAction = m_panelMenu->addAction(QStringLiteral("заметки"));
    m_notesAction->setObjectName(QStringLiteral("N3"));
    m_notesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));

    m_pageMenu = new PageMenu(this);
    m_searchAction = m_pageMenu->searchBook();

    connectCommand(errors, m_hideAllAction, &QAction::triggered, this, &MainWindow::toggleAllPanels);
    connect(m_notesAction, &QAction::triggered, this, &MainWindow::notesRequested);
    connect(m_pageMenu->copyToNotes(), &QAction::triggered, this, &MainWindow::copyToNotesRequested);
    connect(m_pageMenu->bookmark(), &QAction::triggered, this, &MainWindow::bookmarkRequested);
    connect(m_pageMenu->printPage(), &QAction::triggered, this, &MainWindow::printRequested);
    connect(m_pageMenu->savePdf(), &QAction::triggered, this, &MainWindow::pdfRequested);
    connect(m_pageMenu, &QMenu::aboutToShow, this,
            [this] { m_pageMenu->setSelection(!m_view->selectedText().isEmpty()); });
    connect(m_pageMenu->copy(), &QAction::triggered, this,
            [this] { m_view->page()->triggerAction(QWebEnginePage::Copy); });
    connect(m_searchAction, &QAction::triggered, this, &MainWindow::searchRequested);

    // The shortcuts act from whichever control has the focus, the page included.
    for (QAction* action :
         {m_hideAllAction, m_notesAction, m_pageMenu->bookmark(), m_pageMenu->printPage(), m_searchAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    for (ChromeBar* bar : std::initializer_list<ChromeBar*>{m_titleBar, m_advertBar, m_leftBar})
        connectCommand(errors, bar, &ChromeBar::panelMenuRequested, this,
                       [this](const QPoint& globalAt) { m_panelMenu->popup(globalAt); });
    connectCommand(errors, m_view, &WebViewAdapter::contextMenuRequested, this,
                   [this](const QPoint& globalAt) { m_pageMenu->popup(globalAt); });
}

void MainWindow::layoutPanels()
{
    const QRect inner = rect().adjusted(Frame, Frame, -Frame, -Frame);
    const PanelToggles::Look& look = m_panels.look();
    m_titleBar->setGeometry(inner.left(), inner.top(), inner.width(), look.topHeight);
    m_advertBar->setGeometry(inner.left(), inner.bottom() - look.bottomHeight + 1, inner.width(),
                             look.bottomHeight);
    const int middleTop = inner.top() + look.topHeight;
    const int middleHeight = std::max(0, inner.height() - look.topHeight - look.bottomHeight);
    m_leftBar->setGeometry(inner.left(), middleTop, look.leftWidth, middleHeight);
    m_engineView->setGeometry(inner.left() + look.leftWidth, middleTop,
                              std::max(0, inner.width() - look.leftWidth), middleHeight);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanels();
    placeForWidth(width());
}

QString MainWindow::resourceAddress(const QString& name) const
{
    return pagerules::resourceAddress(m_deps.executablePath, name);
}

void MainWindow::showMessage(const QString& text)
{
    MessageBox::tell(this, text);
}

// Back and forward, find and zoom: the page menu's steps, keys, the mouse's side buttons, Ctrl+wheel.
void MainWindow::buildReadingShortcuts()
{
    ErrorReporter& errors = m_deps.app;
    ReadingAids* aids = m_readingAids;
    connectCommand(errors, m_pageMenu->back(), &QAction::triggered, aids, &ReadingAids::back);
    connectCommand(errors, m_pageMenu->forward(), &QAction::triggered, aids, &ReadingAids::forward);
    connect(aids, &ReadingAids::stepsChanged, m_pageMenu, &PageMenu::setSteps);
    connectCommand(errors, &aids->input(), &PageInput::backRequested, aids, &ReadingAids::back);
    connectCommand(errors, &aids->input(), &PageInput::forwardRequested, aids, &ReadingAids::forward);
    connectCommand(errors, &aids->input(), &PageInput::zoomInRequested, aids, &ReadingAids::zoomIn);
    connectCommand(errors, &aids->input(), &PageInput::zoomOutRequested, aids, &ReadingAids::zoomOut);
    connectCommand(errors, m_view, &WebViewAdapter::backRequested, aids, &ReadingAids::back);

    // The page menu's entries for finding and the zoom act by their keys from anywhere in the window.
    const std::pair<QAction*, void (ReadingAids::*)()> commands[] = {
        {m_pageMenu->findInPage(), &ReadingAids::openFind},
        {m_pageMenu->zoomIn(), &ReadingAids::zoomIn},
        {m_pageMenu->zoomOut(), &ReadingAids::zoomOut},
        {m_pageMenu->zoomReset(), &ReadingAids::zoomReset},
    };
    for (const auto& [action, command] : commands) {
        connectCommand(errors, action, &QAction::triggered, aids, command);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(aids, &ReadingAids::zoomChanged, m_pageMenu, &PageMenu::setZoom);
    m_pageMenu->setZoom(aids->zoomPercent());
    for (QAction* step : {m_pageMenu->back(), m_pageMenu->forward()}) {
        step->setShortcutContext(Qt::WindowShortcut);
        addAction(step);
    }
}

// Create phase: runs once, while the window is made.
void MainWindow::createPhase()
{
    m_navigation = std::make_unique<NavigationHandler>(
        m_deps.resources, m_deps.reading, [path = m_deps.executablePath] { return path; }, *m_view,
        // From the queue: a page's command link arrives inside the engine's callback, where their
        // windows and message boxes must not run.
        CommandClicks{[this] { queueRequest(&MainWindow::greetingRequested); },
                      [this] { queueRequest(&MainWindow::wordRequested); },
                      [this] { queueRequest(&MainWindow::excelRequested); }});
    m_view->setBeforeNavigate([this](const QString& url) { return m_navigation->beforeNavigate(url); });
    m_readingAids = new ReadingAids(*m_engineView, *m_view, *m_navigation, this);
    buildReadingShortcuts();

    guarded(m_deps.app, [this] {
        switch (m_deps.lifecycle.create(*this)) {
        case ShellLifecycle::CreateOutcome::Completed:
            return;
        case ShellLifecycle::CreateOutcome::SettingsMissing:
            showMessage(QStringLiteral("Не найдены настройки издания!"));
            break;
        case ShellLifecycle::CreateOutcome::CannotGoOn:
            showMessage(QStringLiteral("Книгу не удалось открыть.\n") + m_deps.lifecycle.stopReason());
            break;
        }
        m_deps.app.requestTerminate();
    });
}

void MainWindow::showBrowserHint(const QString& hint)
{
    m_leftBar->showBrowserHint(hint);
}

void MainWindow::showAdvert(const AdvertBlock& advert)
{
    m_advertBar->showAdvert(advert);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return; // a window shown again (after a minimise or a window-state toggle) is not a new start
    m_shown = true;
    guarded(m_deps.app, [this] { showPhase(); });
}

// Show phase: the reader's name in the texts, the window over the screen, the left bar; once the
// window is drawn, the start page and the notes, and on a first run the name dialog.
void MainWindow::showPhase()
{
    const Edition& edition = m_deps.edition;
    m_deps.lifecycle.personaliseTexts();
    QApplication::setApplicationDisplayName(edition.settings.title);
    // A screen reader names the program by the application's name: the book's, not its file's.
    QApplication::setApplicationName(edition.settings.title);
    setWindowTitle(edition.settings.title);
    m_titleBar->showTitle(edition.settings.title);
    placeForScreen();

    m_leftBar->layOut(m_titleBar->y() - Frame + 2, edition.settings);
    // A run that is already ending takes no more events: its show phase ends here and now.
    if (m_deps.app.terminateRequested()) {
        openStartPage();
        return;
    }
    // Starting the page engine takes longer than the rest of the start together: the reader has
    // the book's frame on the screen meanwhile.
    m_startPagePending = true;
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Queued, so that what has just been painted reaches the screen before the engine starts.
    if (std::exchange(m_startPagePending, false))
        queueCommand(&MainWindow::openStartPage);
}

// The rest of the show phase, in its order: messages it gives come as they always have.
void MainWindow::openStartPage()
{
    m_engineView->show();
    // Hidden until now, the page could not keep the keyboard it was given, and the window handed it
    // to its first button: the page has it, for scrolling, find and the steps back and forward.
    m_engineView->setFocus(Qt::OtherFocusReason);
    emit startPageDue();
}

void MainWindow::reloadShownPage()
{
    m_view->readScroll([this](QPoint place) { reloadShownPageAt(place); });
}

void MainWindow::reloadShownPageAt(QPoint place)
{
    const QString page = m_deps.reading.bookmarkPage();
    if (page.isEmpty())
        return;
    m_view->scrollNextLoadTo(place);
    try {
        m_navigation->showPage(page);
    } catch (const Error& e) {
        // The page went from the edition: the reader of the preview meets what a link to it meets.
        m_deps.app.report(e.text());
    }
}

void MainWindow::openPage(const QString& pageName)
{
    m_view->navigate(QStringLiteral("about:blank"));
    m_view->navigate(resourceAddress(pageName));
}

QWidget& MainWindow::pageArea() const
{
    return *m_engineView;
}

void MainWindow::placeForScreen()
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    setGeometry(area);
    layoutPanels();
    placeForWidth(area.width());
    m_leftBar->stretchToggle();
}

// The controls that stand by the window's right edge or run across it, wherever the window's size
// changes: full screen, windowed, or resized by the reader.
void MainWindow::placeForWidth(int width)
{
    m_advertBar->placeForWidth(width);
    m_titleBar->placeForWidth(width);
}

void MainWindow::applyPanels()
{
    const PanelToggles::Look& look = m_panels.look();
    m_advertBar->applyLook(look);
    m_titleBar->applyLook(look);
    m_leftBar->applyLook(look);
    m_hideAllAction->setText(look.allCaption);
    layoutPanels();
}

void MainWindow::toggleBottomPanel()
{
    m_panels.toggleBottom();
    applyPanels();
}

void MainWindow::toggleTopPanel()
{
    m_panels.toggleTop();
    applyPanels();
}

void MainWindow::toggleLeftPanel()
{
    m_panels.toggleLeft();
    applyPanels();
}

void MainWindow::toggleAllPanels()
{
    m_panels.toggleAll();
    applyPanels();
}

void MainWindow::showBrowserOrRestart()
{
    if (!m_browserMode) {
        m_view->navigate(m_deps.edition.settings.browserLink);
        m_browserMode = true;
        m_leftBar->showBrowserHint(QStringLiteral("скрыть браузер"));
        return;
    }
    // The new run starts once this one has closed and its page engine is gone.
    m_deps.app.requestRestart();
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A terminate request ends the run without the close phase.
    if (!m_closed && !m_deps.app.terminateRequested()) {
        m_closed = true;
        emit closePhaseDue();
    }
    event->accept();
    emit closed();
}

void MainWindow::queueRequest(void (MainWindow::*request)())
{
    QMetaObject::invokeMethod(this, request, Qt::QueuedConnection);
}

void MainWindow::queueCommand(void (MainWindow::*command)())
{
    QMetaObject::invokeMethod(this, guardedCommand(m_deps.app, this, command), Qt::QueuedConnection);
}

} // namespace kvq
