#include "shell/web/PageInput.h"

#include "shell/platform/OffscreenWindows.h"
#include "shell/web/WebViewAdapter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWebEngineView>
#include <QWheelEvent>

namespace kvq {

namespace {
// One notch of a wheel; a touchpad sends parts of it.
constexpr int Notch = 120;
} // namespace

PageInput::PageInput(QWebEngineView& view, WebViewAdapter& adapter, QObject* parent)
    : QObject(parent), m_view(&view), m_adapter(adapter)
{
    view.installEventFilter(this);
    watchSurface();
}

void PageInput::watchSurface()
{
    QObject* surface = m_view ? m_view->focusProxy() : nullptr;
    if (surface == m_surface)
        return;
    if (m_surface)
        m_surface->removeEventFilter(this);
    m_surface = surface;
    if (m_surface)
        m_surface->installEventFilter(this);
    // Each surface comes with a hidden window that a screen reader must not meet.
    platform::keepOffscreenWindowUnlisted(m_view ? m_view->focusProxy() : nullptr);
}

bool PageInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved ||
            event->type() == QEvent::Show)
            watchSurface();
        return QObject::eventFilter(watched, event);
    }
    if (watched != m_surface)
        return QObject::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return mouseButton(event);
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        // The engine's own zoom on Ctrl+wheel knows neither the steps nor the bounds.
        m_wheelAngle += wheel->angleDelta().y();
        while (m_wheelAngle >= Notch) {
            m_wheelAngle -= Notch;
            emit zoomInRequested();
        }
        while (m_wheelAngle <= -Notch) {
            m_wheelAngle += Notch;
            emit zoomOutRequested();
        }
        return true;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat()) {
            // The key goes on to the page either way: in a text field it deletes.
            m_adapter.whenFocusTakesNoTyping([self = QPointer<PageInput>(this)] {
                if (self)
                    emit self->backRequested();
            });
        }
        return false;
    }
    default:
        return false;
    }
}

// The step is taken on the press; the release and the double click are the engine's no more.
bool PageInput::mouseButton(QEvent* event)
{
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    if (button != Qt::BackButton && button != Qt::ForwardButton)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        if (button == Qt::BackButton)
            emit backRequested();
        else
            emit forwardRequested();
    }
    return true;
}

} // namespace kvq
