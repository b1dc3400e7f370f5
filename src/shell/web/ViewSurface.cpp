#include "shell/web/ViewSurface.h"

#include "shell/platform/OffscreenWindows.h"

#include <QEvent>
#include <QWebEngineView>

namespace kvq {

ViewSurface::ViewSurface(QWebEngineView& view, QObject& filter)
    : QObject(&filter), m_view(&view), m_filter(filter)
{
    view.installEventFilter(this);
    follow();
}

void ViewSurface::follow()
{
    QObject* surface = m_view ? m_view->focusProxy() : nullptr;
    if (surface == m_surface)
        return;
    if (m_surface)
        m_surface->removeEventFilter(&m_filter);
    m_surface = surface;
    if (m_surface)
        m_surface->installEventFilter(&m_filter);
    // Each surface comes with a hidden window that a screen reader must not meet.
    platform::keepOffscreenWindowUnlisted(m_view ? m_view->focusProxy() : nullptr);
}

bool ViewSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved ||
                              event->type() == QEvent::Show)) {
        // The view names its new surface only after the surface is added as its child.
        follow();
        QMetaObject::invokeMethod(this, &ViewSurface::follow, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kvq
