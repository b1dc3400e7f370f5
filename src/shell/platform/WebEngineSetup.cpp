#include "shell/platform/WebEngineSetup.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <QtGlobal>
#include <unistd.h>

namespace kvq::platform {

void prepareWebEngine()
{
    // The engine's sandbox refuses to start as root; a reader running as root gets none.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine takes its language from the default locale when it starts, whatever the
    // desktop's language; its Russian texts come with it (qtwebengine_locales/ru.pak).
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void loadEngineTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtwebengine"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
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
