#include "shell/platform/WindowSystem.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace kvq::platform {

void sendPendingWindowChanges()
{
#if QT_CONFIG(xcb)
    if (auto* app = qGuiApp) {
        if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>())
            xcb_flush(x11->connection());
    }
#endif
}

} // namespace kvq::platform
