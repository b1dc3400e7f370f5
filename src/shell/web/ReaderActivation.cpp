#include "shell/web/ReaderActivation.h"

#include "shell/web/ViewSurface.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kvq {

namespace {
// From a press to the navigation it starts: the page's script runs and the engine asks, which on a
// loaded machine takes a good part of a second, but never as long as a page's own timer might wait.
constexpr qint64 FreshMs = 1500;

bool activates(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<const QMouseEvent*>(event)->button();
        return button == Qt::LeftButton || button == Qt::MiddleButton;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        return !key->isAutoRepeat() &&
               (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
    }
    default:
        return false;
    }
}
} // namespace

ReaderActivation::ReaderActivation(QWebEngineView& view, QObject* parent)
    : QObject(parent), m_surface(new ViewSurface(view, *this))
{
}

bool ReaderActivation::take()
{
    const bool fresh = m_since.isValid() && m_since.elapsed() <= FreshMs;
    m_since.invalidate();
    return fresh;
}

void ReaderActivation::grant()
{
    m_since.start();
}

bool ReaderActivation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_surface->current() && activates(event))
        m_since.start();
    return QObject::eventFilter(watched, event);
}

} // namespace kvq
