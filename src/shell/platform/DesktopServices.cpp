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
    // The desktop's opener also takes a browser named by $BROWSER, which no registry lists.
    const bool browserNamed =
        !qEnvironmentVariableIsEmpty("BROWSER") && (url.scheme() == u"http" || url.scheme() == u"https");
    if (!url.isLocalFile() && !browserNamed && !platform::desktopHandlesScheme(url.scheme()))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace kvq
