#include "shell/platform/DesktopServices.h"

#include "core/platform/AddressHandlers.h"

#include <QDesktopServices>
#include <QUrl>

namespace kvq {

bool DesktopServices::openUrl(const QString& address)
{
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    if (!url.isLocalFile() && !platform::desktopHandlesScheme(url.scheme()))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace kvq
