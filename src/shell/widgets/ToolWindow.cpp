#include "shell/widgets/ToolWindow.h"

#include "shell/platform/WindowSystem.h"
#include "shell/widgets/GuardedCommands.h"
#include "shell/widgets/WindowRole.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>

// The side windows' pictures live in a resource of a static library, which is not registered by
// itself.
static void initSideWindowPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace kvq {

ToolWindow::ToolWindow(const Look& look, ErrorReporter& errors, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_errors(errors), m_client(new QWidget(this)),
      m_fades(look.fades), m_firstPlace(look.firstPlace)
{
    initSideWindowPictures();
    setWindowTitle(look.caption); // also its name to a screen reader
    accessibility::setWindowRole(this, QAccessible::Dialog);
    setAutoFillBackground(true);
    QPalette framePalette = palette();
    framePalette.setColor(QPalette::Window, look.frame);
    setPalette(framePalette);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(look.clientSize + QSize(2 * FrameWidth, 2 * FrameWidth));
    m_client->setGeometry(FrameWidth, FrameWidth, look.clientSize.width(), look.clientSize.height());

    m_fadeTimer.setInterval(FadeInterval);
    connectCommand(errors, &m_fadeTimer, &QTimer::timeout, this, &ToolWindow::advanceFade);
}

ToolWindow::~ToolWindow() = default;

// Escape reaches the window when the control that has the focus leaves it alone, as a text box does.
void ToolWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        guarded(m_errors, [this] { leave(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void ToolWindow::addMoveSurface(QWidget* surface)
{
    surface->installEventFilter(this);
}

void ToolWindow::setOpacity(int value)
{
    m_opacity = value;
    setWindowOpacity(value / 255.0);
    // The step is a change of a window property only, with no paint or event to carry it to the
    // screen: without this, the last steps of a fade reach the window system only when the mouse
    // next moves over the window.
    platform::sendPendingWindowChanges();
}

void ToolWindow::advanceFade()
{
    if (m_opacity >= 255) {
        // Opaque: the timer has nothing more to do until the next showing starts a fade.
        m_fadeTimer.stop();
        return;
    }
    setOpacity((m_opacity + FadeStep) & 0xFF);
}

void ToolWindow::showEvent(QShowEvent* event)
{
    // A window coming back from a minimise is still what it was.
    if (!event->spontaneous())
        emit aboutToMap();
    if (!m_placed) {
        m_placed = true;
        if (m_firstPlace) {
            move(*m_firstPlace);
        } else if (const QScreen* s = screen()) {
            move(s->geometry().center() - rect().center());
        }
    }
    if (m_fades) {
        setOpacity(0);
        m_fadeTimer.start();
    }
    // The keyboard is in the window from its first moment, also where the window manager gives the
    // window none of its own choosing: on the control named for it, else on the first that takes it.
    if (m_firstFocus && m_firstFocus->isEnabled() && m_firstFocus->isVisibleTo(this))
        m_firstFocus->setFocus(Qt::ActiveWindowFocusReason);
    else if (!focusWidget() || !focusWidget()->isEnabled() || !focusWidget()->isVisibleTo(this))
        focusNextPrevChild(true);
    QWidget::showEvent(event);
}

// Painted when the window system has the window on the screen.
void ToolWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    emit drawn();
}

// A window minimised with the book, or iconified by the window manager with it, and closed
// meanwhile would otherwise come back minimised, out of the reader's sight.
void ToolWindow::prepareToShow()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        emit opening();
}

void ToolWindow::present()
{
    prepareToShow();
    show();
    if (!isVisible())
        return; // the window decided, while it was being shown, that it stays closed
    raise();
    activateWindow();
}

void ToolWindow::showModal()
{
    if (m_modalLoop) { // already waiting on this window
        present();
        return;
    }
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_modalLoop = &loop;
    prepareToShow();
    show();
    raise();
    activateWindow();
    loop.exec();
    m_modalLoop = nullptr;
    setWindowModality(Qt::NonModal);
}

void ToolWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_dragOffset.reset();
    if (event->spontaneous())
        return; // minimised with the book: still open, and the book still waits on it
    emit closed();
    // Qt keeps a window in its list of modal windows until it is hidden while still modal: the wait
    // may end, and the window stop being modal, only once it is really closed.
    if (m_modalLoop)
        m_modalLoop->quit();
}

bool ToolWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        // A press that a control on the surface leaves unhandled (a link, a plain label) comes on to
        // the surface as well; only a press on the surface's own area moves the window.
        const auto* surface = qobject_cast<QWidget*>(watched);
        if (!surface || surface->childAt(press->position().toPoint()))
            break;
        // The window follows the mouse itself until the button is released. The window system's
        // move is no use here: under X it is always started as a move with the left button, which a
        // window manager ends only when that button is released (a right-button move would go on
        // after its release), and a window manager may take the pointer for it without moving a
        // modal window at all.
        // The press point within the window, from the press itself: where Qt has the window may lag
        // the window manager's word for a moment after the window comes on the screen.
        m_dragOffset = surface->mapTo(this, press->position().toPoint());
        emit moveStarted();
        return true;
    }
    case QEvent::MouseMove:
        if (m_dragOffset) {
            move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - *m_dragOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragOffset) {
            m_dragOffset.reset();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kvq
