#include "shell/windows/MainWindow.h"

#include "core/chrome/LeftBarLayout.h"
#include "core/lifecycle/RunControl.h"
#include "core/office/OfficeAttachments.h"
#include "core/platform/ProcessLauncher.h"
#include "core/state/ReaderState.h"
#include "core/state/ReadingState.h"
#include "core/viewer/NavigationHandler.h"
#include "shell/platform/DesktopServices.h"
#include "shell/web/WebViewAdapter.h"
#include "shell/widgets/ControlBuilders.h"
#include "shell/widgets/HoverLabel.h"
#include "shell/widgets/LogoImage.h"
#include "shell/windows/AuthorWindow.h"
#include "shell/windows/GreetingWindow.h"
#include "shell/windows/MinimiseShell.h"
#include "shell/windows/NotesWindow.h"
#include "shell/windows/ReaderNameDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>
#include <QWindow>

// The window's pictures live in a resource of a static library, which is not registered by itself.
static void initShellPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace kvq {

namespace {
constexpr int Frame = 2;
using controls::Green;
const QColor LinkBlue(48, 109, 208);
const QColor Grey(128, 128, 128);

using controls::face;
using controls::label;
using controls::pictureButton;
using controls::setTextColour;

// A flat strip with a caption: the three panel toggles.
QToolButton* stripButton(QWidget* parent, const QString& name, const QString& caption, QRect place,
                         const QFont& font, const QColor& colour)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setText(caption);
    b->setFont(font);
    setTextColour(b, colour);
    b->setGeometry(place);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

MainWindow::MainWindow(const Dependencies& deps)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_deps(deps)
{
    initShellPictures();
    setWindowTitle(QStringLiteral("Kavquill BOOK"));
    setFont(face(QStringLiteral("MS Sans Serif"), 11));
    buildControls();
    buildMenus();
    // The name label follows the reader's name wherever it is set: the create phase, the name dialog.
    connect(&m_deps.reading, &ReadingState::readerNameChanged, this, &MainWindow::showReaderName);
    FormCreate();
}

MainWindow::~MainWindow()
{
    // The adapter lets go of its page through the view: it goes first.
    delete m_view;
}

void MainWindow::buildControls()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black); // the 2-pixel frame
    setPalette(pal);

    const QString tahoma = QStringLiteral("Tahoma");
    const QString verdana = QStringLiteral("Verdana");
    // Panels are placed by layoutPanels(); the controls on them at their design places.
    toppanel = controls::panel(this, QStringLiteral("toppanel"), Green, {});
    proektname = label<QLabel>(toppanel, QStringLiteral("proektname"), QStringLiteral("Kavquill Book"),
                               {8, 8}, face(tahoma, 15, true), Qt::white);
    minbut = pictureButton(toppanel, QStringLiteral("minbut"), QStringLiteral(":/pictures/minimise.svg"),
                           {20, 20}, {832, 3, 30, 30}, QStringLiteral("Свернуть"));
    closebut = pictureButton(toppanel, QStringLiteral("closebut"), QStringLiteral(":/pictures/close.svg"),
                             {20, 20}, {872, 3, 30, 30}, QStringLiteral("Выйти из Kavquill"));
    topbut = stripButton(toppanel, QStringLiteral("topbut"), PanelToggles::Hide, {0, 32, 273, 15},
                         face(verdana, 9), QColor(252, 255, 242));

    const QColor windowText = palette().color(QPalette::Active, QPalette::Text);
    nizpanel = controls::panel(this, QStringLiteral("nizpanel"), Qt::white, {});
    nizbut = stripButton(nizpanel, QStringLiteral("nizbut"), PanelToggles::Hide, {0, -3, 953, 15},
                         face(verdana, 9), QColor(202, 202, 202));
    rebr1 = label<QLabel>(nizpanel, QStringLiteral("rebr1"), QStringLiteral("rebr1"), {16, 24},
                          face(tahoma, 13, true), Qt::black);
    rebr2 = label<QLabel>(nizpanel, QStringLiteral("rebr2"), QStringLiteral("rebr2"), {16, 40},
                          face(tahoma, 13), windowText);
    rebr3 = label<QLabel>(nizpanel, QStringLiteral("rebr3"), QStringLiteral("rebr3"), {16, 56},
                          face(tahoma, 13), windowText);
    rebr4 = label<HoverLabel>(nizpanel, QStringLiteral("rebr4"), QStringLiteral("rebr4"), {16, 74},
                              face(tahoma, 13), Grey);
    rebr4->setColours(Grey, Green);
    logoimage = new LogoImage(nizpanel);
    logoimage->setObjectName(QStringLiteral("logoimage"));
    logoimage->setGeometry(848, 32, 97, 57);
    logoimage->setToolTip(QStringLiteral("На сайт Kavquill"));
    if (QFile logo(QStringLiteral(":/pictures/logo.jpg")); logo.open(QIODevice::ReadOnly))
        logoimage->setJpeg(logo.readAll());

    leftpanel = controls::panel(this, QStringLiteral("leftpanel"), Qt::white, {});
    leftpanel2 = stripButton(leftpanel, QStringLiteral("leftpanel2"), QStringLiteral("<-"), {79, 0, 18, 505},
                             face(tahoma, 8, true), Grey);
    Label1 = label<QLabel>(leftpanel, QStringLiteral("Label1"), QStringLiteral("Ваше имя:"), {8, 8},
                           face(tahoma, 11), Qt::black);
    userlabel = label<HoverLabel>(leftpanel, QStringLiteral("userlabel"), QStringLiteral("Пользователь"),
                                  {8, 24}, face(tahoma, 11), Qt::black);
    userlabel->setColours(Qt::black, LinkBlue);
    const QSize icon(38, 38);
    auto feature = [&](const char* name, const char* picture, int designTop, const QString& hint) {
        return pictureButton(leftpanel, QString::fromLatin1(name),
                             QStringLiteral(":/pictures/%1.svg").arg(QString::fromLatin1(picture)), icon,
                             {5, designTop, 49, 49}, hint);
    };
    authorbut = feature("authorbut", "author", 48, QStringLiteral("Информация об авторе"));
    mult = feature("mult", "greeting", 120, QStringLiteral("Мультимедийное приложение"));
    memobut = feature("memobut", "notes", 192, QStringLiteral("Заметки"));
    wordbut = feature("wordbut", "word", 264, {});
    excelbut = feature("excelbut", "excel", 336, {});
    webbut = feature("webbut", "web", 408, QStringLiteral("///"));
    for (QToolButton* disabledAtFirst : {mult, wordbut, excelbut})
        disabledAtFirst->setEnabled(false);

    wb = new QWebEngineView(this);
    wb->setObjectName(QStringLiteral("wb"));
    m_view = new WebViewAdapter(*wb, m_deps.resHandler, m_deps.desktop, m_deps.app, this);

    connect(minbut, &QToolButton::clicked, this, &minimiseShell);
    connect(closebut, &QToolButton::clicked, this, &QWidget::close);
    connect(topbut, &QToolButton::clicked, this, &MainWindow::topbutClick);
    connect(nizbut, &QToolButton::clicked, this, &MainWindow::nizbutClick);
    connect(leftpanel2, &QToolButton::clicked, this, &MainWindow::leftpanel2Click);
    connect(rebr4, &HoverLabel::clicked, this, &MainWindow::rebr4Click);
    connect(logoimage, &LogoImage::clicked, this, &MainWindow::logoimageClick);
    connect(userlabel, &HoverLabel::clicked, this, &MainWindow::userlabelClick);
    connect(authorbut, &QToolButton::clicked, this, &MainWindow::authorbutClick);
    connect(mult, &QToolButton::clicked, this, &MainWindow::multClick);
    connect(memobut, &QToolButton::clicked, this, &MainWindow::memobutClick);
    connect(webbut, &QToolButton::clicked, this, &MainWindow::webbutClick);
    connect(wordbut, &QToolButton::clicked, this, &MainWindow::openWord);
    connect(excelbut, &QToolButton::clicked, this, &MainWindow::openExcel);

    // The title turns yellow while a mouse button is held on the bottom strip.
    nizbut->installEventFilter(this);
    toppanel->installEventFilter(this);
}

void MainWindow::buildMenus()
{
    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(PanelToggles::HideAll, this, &MainWindow::N1Click);
    N1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    PopupMenu1->addSeparator();
    N3 = PopupMenu1->addAction(QStringLiteral("заметки"), this, &MainWindow::N3Click);
    N3->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));

    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    N4 = PopupMenu2->addAction(QStringLiteral("скопировать в \"заметки\""), this, &MainWindow::N4Click);
    PopupMenu2->addSeparator();
    N6 = PopupMenu2->addAction(QStringLiteral("установить закладку на текущей странице"), this,
                               &MainWindow::N6Click);
    N6->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    N1->setObjectName(QStringLiteral("N1"));
    N3->setObjectName(QStringLiteral("N3"));
    N4->setObjectName(QStringLiteral("N4"));
    N6->setObjectName(QStringLiteral("N6"));

    // The shortcuts act from whichever control has the focus, the page included.
    for (QAction* action : {N1, N3, N6}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    for (QWidget* owner :
         std::initializer_list<QWidget*>{toppanel, nizpanel, leftpanel, nizbut, topbut, leftpanel2}) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(owner, &QWidget::customContextMenuRequested, this,
                [this, owner](const QPoint& at) { PopupMenu1->popup(owner->mapToGlobal(at)); });
    }
    connect(m_view, &WebViewAdapter::contextMenuRequested, this,
            [this](const QPoint& globalAt) { PopupMenu2->popup(globalAt); });
}

void MainWindow::layoutPanels()
{
    const QRect inner = rect().adjusted(Frame, Frame, -Frame, -Frame);
    const PanelToggles::Look& look = m_panels.look();
    toppanel->setGeometry(inner.left(), inner.top(), inner.width(), look.topHeight);
    nizpanel->setGeometry(inner.left(), inner.bottom() - look.bottomHeight + 1, inner.width(),
                          look.bottomHeight);
    const int middleTop = inner.top() + look.topHeight;
    const int middleHeight = std::max(0, inner.height() - look.topHeight - look.bottomHeight);
    leftpanel->setGeometry(inner.left(), middleTop, look.leftWidth, middleHeight);
    wb->setGeometry(inner.left() + look.leftWidth, middleTop, std::max(0, inner.width() - look.leftWidth),
                    middleHeight);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanels();
}

QString MainWindow::resourceAddress(const QString& name) const
{
    return QStringLiteral("res://") + m_deps.executablePath + u'/' + name;
}

void MainWindow::showMessage(const QString& text)
{
    QMessageBox::information(this, QApplication::applicationDisplayName(), text);
}

// Create phase: runs once, while the window is made.
void MainWindow::FormCreate()
{
    m_handler = std::make_unique<NavigationHandler>(
        m_deps.resources, m_deps.reading, [path = m_deps.executablePath] { return path; }, *m_view,
        CommandClicks{
            [this] { multClick(); },
            // From the queue: their message boxes must not run inside the engine's callback.
            [this] { QMetaObject::invokeMethod(this, &MainWindow::openWord, Qt::QueuedConnection); },
            [this] { QMetaObject::invokeMethod(this, &MainWindow::openExcel, Qt::QueuedConnection); }});
    m_view->setBeforeNavigate([this](QString& url, bool& cancel) { m_handler->beforeNavigate(url, cancel); });

    guarded(m_deps.app, [this] {
        if (m_deps.lifecycle.create(*this) == ShellLifecycle::CreateOutcome::SettingsMissing) {
            showMessage(QStringLiteral("Не найдены настройки издания!"));
            m_deps.app.requestTerminate();
        }
    });
}

void MainWindow::showReaderName(const QString& name)
{
    userlabel->setText(name);
    userlabel->adjustSize();
}

void MainWindow::showBrowserHint(const QString& hint)
{
    webbut->setToolTip(hint);
}

void MainWindow::showAdvert(const AdvertBlock& advert)
{
    const std::pair<QLabel*, QString> lines[] = {
        {rebr1, advert.heading}, {rebr2, advert.line1}, {rebr3, advert.line2}, {rebr4, advert.linkText}};
    for (const auto& [control, text] : lines) {
        control->setText(text);
        control->adjustSize();
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return; // a window shown again (after a minimise or a window-state toggle) is not a new start
    m_shown = true;
    guarded(m_deps.app, [this] { FormShow(); });
}

// Show phase: the reader's name in the texts, the window over the screen, the start page, the
// left bar, the notes; on a first run, the name dialog.
void MainWindow::FormShow()
{
    const Edition& edition = m_deps.edition;
    ReadingState& reading = m_deps.reading;
    m_deps.lifecycle.personaliseTexts();
    QApplication::setApplicationDisplayName(edition.settings.title);
    setWindowTitle(edition.settings.title);
    proektname->setText(edition.settings.title);
    proektname->adjustSize();
    placeForScreen();

    if (!edition.id.isEmpty()) {
        reading.setStartPage(m_deps.readerState.settleStartPage(edition.id));
        // The view reports a request while navigate() runs, so the flag is cleared first: the
        // start page's request is the first one the handler takes with it false.
        reading.setPageLoaded(false);
        m_view->navigate(QStringLiteral("about:blank"));
        m_view->navigate(resourceAddress(reading.startPage()));
    }

    Label1->move(Label1->x(), toppanel->y() - Frame + 2);
    userlabel->move(userlabel->x(), Label1->y() + 16);
    layOutLeftBar();

    if (!edition.id.isEmpty() && m_tools.notesWindow)
        m_tools.notesWindow->settleNotes(m_deps.readerState, edition.id, m_deps.lifecycle.defaultNotesPath());

    // On a first run the name dialog opens as soon as the window stands on the screen: opened
    // before, it would lie under the book, which waits for it. A run that is already ending (its
    // settings are missing) asks nobody for a name.
    if (reading.firstRun() && m_tools.nameDialog) {
        QTimer::singleShot(0, this, [this] {
            if (!m_deps.app.terminateRequested())
                userlabelClick();
        });
    }
}

void MainWindow::placeForScreen()
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    setGeometry(area);
    const int width = area.width();
    nizbut->setGeometry(0, nizbut->y(), width, nizbut->height());
    topbut->setGeometry(0, topbut->y(), width, topbut->height());
    layoutPanels();
    leftpanel2->resize(leftpanel2->width(), leftpanel->height()); // only here; later the panel may grow
    logoimage->move(width - logoimage->width() - 3, logoimage->y());
    closebut->move(width - 40, closebut->y());
    minbut->move(closebut->x() - 35, minbut->y());
}

void MainWindow::layOutLeftBar()
{
    const EditionSettings& s = m_deps.edition.settings;
    const LeftBarLayout layout = LeftBarLayout::compute(userlabel->y(), s.hasWord, s.hasExcel, s.hasGreeting);
    QToolButton* const buttons[] = {authorbut, mult, memobut, wordbut, excelbut, webbut};
    for (int i = 0; i < LeftBarLayout::ButtonCount; ++i) {
        buttons[i]->move(buttons[i]->x(), layout.places[i].top);
        buttons[i]->setEnabled(layout.places[i].enabled);
    }
}

void MainWindow::applyPanels()
{
    const PanelToggles::Look& look = m_panels.look();
    nizbut->setText(look.bottomCaption);
    topbut->setText(look.topCaption);
    topbut->move(topbut->x(), look.topToggleTop);
    for (QWidget* w : std::initializer_list<QWidget*>{proektname, minbut, closebut})
        w->setVisible(look.titleControlsVisible);
    leftpanel2->move(look.leftToggleLeft, leftpanel2->y());
    leftpanel2->setText(look.leftCaption);
    for (QWidget* w : std::initializer_list<QWidget*>{memobut, mult, wordbut, excelbut, authorbut, webbut,
                                                      userlabel, Label1})
        w->setVisible(look.leftControlsVisible);
    N1->setText(look.allCaption);
    layoutPanels();
}

void MainWindow::nizbutClick()
{
    m_panels.toggleBottom();
    applyPanels();
}

void MainWindow::topbutClick()
{
    m_panels.toggleTop();
    applyPanels();
}

void MainWindow::leftpanel2Click()
{
    m_panels.toggleLeft();
    applyPanels();
}

void MainWindow::N1Click()
{
    m_panels.toggleAll();
    applyPanels();
}

void MainWindow::N3Click()
{
    memobutClick();
}

void MainWindow::N6Click()
{
    m_deps.readerState.storeBookmark(m_deps.edition.id, m_deps.reading.bookmarkPage());
}

void MainWindow::multClick()
{
    if (!m_deps.edition.settings.hasGreeting) {
        showMessage(m_deps.reading.readerName() +
                    QStringLiteral(", в издании нет мультимедийного приложения"));
        return;
    }
    if (m_tools.greetingWindow)
        m_tools.greetingWindow->show();
}

void MainWindow::memobutClick()
{
    if (m_tools.notesWindow)
        m_tools.notesWindow->showModal();
}

// The text selected in the page becomes the last line of the notes, which then open.
void MainWindow::N4Click()
{
    if (!m_view->hasDocument()) {
        showMessage(m_deps.reading.readerName() +
                    QStringLiteral(", выделите текст, который Вы хотите скопировать"));
        return;
    }
    if (!m_tools.notesWindow)
        return;
    // A picture inside the selection comes as a placeholder character, which is no text.
    m_tools.notesWindow->addLine(m_view->selectedText().remove(QChar::ObjectReplacementCharacter));
    m_tools.notesWindow->showModal();
}

void MainWindow::authorbutClick()
{
    if (m_tools.authorWindow)
        m_tools.authorWindow->showModal();
}

void MainWindow::userlabelClick()
{
    if (!m_tools.nameDialog)
        return;
    m_tools.nameDialog->showModal(); // a saved name reaches the label through the reading state
}

void MainWindow::logoimageClick()
{
    m_deps.desktop.openUrl(m_deps.edition.settings.partnerLink);
}

void MainWindow::rebr4Click()
{
    m_deps.desktop.openUrl(m_deps.edition.advert.brandLink);
}

void MainWindow::toppanelDblClick()
{
    const QScreen* screen = this->screen();
    const QRect area = screen ? screen->geometry() : geometry();
    if (!m_windowedMode) {
        setWindowFlags(Qt::Window); // sizeable, with the window system's frame
        showNormal();
        resize(area.width() - 50, area.height() - 50);
        m_windowedMode = true;
    } else {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(area);
        showMaximized();
        m_windowedMode = false;
    }
}

void MainWindow::webbutClick()
{
    if (!m_browserMode) {
        m_view->navigate(m_deps.edition.settings.browserLink);
        m_browserMode = true;
        webbut->setToolTip(QStringLiteral("скрыть браузер"));
        return;
    }
    platform::startProgram(m_deps.executablePath);
    close();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == nizbut && event->type() == QEvent::MouseButtonPress)
        setTextColour(proektname, Qt::yellow);
    if (watched == nizbut && event->type() == QEvent::MouseButtonRelease)
        setTextColour(proektname, Qt::white);
    if (watched == toppanel && event->type() == QEvent::MouseButtonDblClick) {
        toppanelDblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A terminate request ends the run without the close phase.
    if (!m_closed && !m_deps.app.terminateRequested()) {
        m_closed = true;
        guarded(m_deps.app, [this] { FormClose(); });
    }
    event->accept();
}

// Close phase: stop what plays, let go of the attachments, delete this run's files.
void MainWindow::FormClose()
{
    ShellLifecycle::CloseHooks hooks;
    hooks.stopGreeting = [this] {
        if (m_tools.greetingWindow)
            m_tools.greetingWindow->stopGreeting();
    };
    hooks.releaseWord = [this] { m_deps.office.releaseWord(); };
    hooks.releaseExcel = [this] { m_deps.office.releaseExcel(); };
    m_deps.lifecycle.close(hooks);
}

void MainWindow::openWord()
{
    guarded(m_deps.app, [this] { m_deps.office.openWord(); });
}

void MainWindow::openExcel()
{
    guarded(m_deps.app, [this] { m_deps.office.openExcel(); });
}

} // namespace kvq
