#include "shell/platform/WebEngineSetup.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QtGlobal>
#include <unistd.h>

namespace kvq::platform {

void prepareWebEngine()
{
    // The engine's sandbox refuses to start as root; a reader running as root gets none.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void setUpFonts()
{
    const QStringList families = QFontDatabase::families();
    auto installed = [&](const QString& family) { return families.contains(family, Qt::CaseInsensitive); };
    const QString fallback = QStringLiteral("DejaVu Sans");
    if (!installed(QStringLiteral("Tahoma")))
        QFont::insertSubstitution(QStringLiteral("Tahoma"), fallback);
    const QString tahomaLike = installed(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma") : fallback;
    for (const char* name : {"Verdana", "MS Sans Serif"}) {
        if (!installed(QString::fromLatin1(name)))
            QFont::insertSubstitution(QString::fromLatin1(name), tahomaLike);
    }
}

} // namespace kvq::platform
