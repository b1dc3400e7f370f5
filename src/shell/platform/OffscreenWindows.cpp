#include "shell/platform/OffscreenWindows.h"

#include <QQuickWidget>
#include <QQuickWindow>

namespace kvq::platform {

void keepOffscreenWindowUnlisted(QWidget* surface)
{
    auto* quick = qobject_cast<QQuickWidget*>(surface);
    QQuickWindow* offscreen = quick ? quick->quickWindow() : nullptr;
    if (!offscreen || offscreen->type() == Qt::Popup)
        return;
    // Only a popup's kind: the window has no place on the screen to change.
    offscreen->setFlags((offscreen->flags() & ~Qt::WindowType_Mask) | Qt::Popup);
}

} // namespace kvq::platform
