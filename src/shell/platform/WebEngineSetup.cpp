#include "shell/platform/WebEngineSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QSaveFile>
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

namespace {

// Where Debian's fonts-wine puts its faces.
constexpr const char* faceFolders[] = {"/usr/share/wine/fonts"};

QString xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

QString registerFontFaces(const QString& folder)
{
    QString faces;
    for (const char* candidate : faceFolders) {
        if (QFileInfo::exists(QString::fromLatin1(candidate) + QStringLiteral("/tahoma.ttf"))) {
            faces = QString::fromLatin1(candidate);
            break;
        }
    }
    if (faces.isEmpty() || folder.isEmpty())
        return {};
    const QString system = qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")
                               ? QStringLiteral("/etc/fonts/fonts.conf")
                               : qEnvironmentVariable("FONTCONFIG_FILE");
    // Only the Tahoma faces of that folder: its other faces (bitmap system fonts, symbol faces)
    // would stand in for families the system answers better.
    const QString config =
        QStringLiteral(
            "<?xml version=\"1.0\"?>\n"
            "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
            "<fontconfig>\n"
            "  <include ignore_missing=\"yes\">%1</include>\n"
            "  <dir>%2</dir>\n"
            "  <selectfont>\n"
            "    <rejectfont><glob>%2/*</glob></rejectfont>\n"
            "    <acceptfont><glob>%2/tahoma*.ttf</glob></acceptfont>\n"
            "  </selectfont>\n"
            "  <alias "
            "binding=\"same\"><family>Verdana</family><accept><family>Tahoma</family></accept></alias>\n"
            "  <alias binding=\"same\"><family>MS Sans "
            "Serif</family><accept><family>Tahoma</family></accept></alias>\n"
            "</fontconfig>\n")
            .arg(xmlEscaped(system), xmlEscaped(faces));
    const QString path = QDir(folder).filePath(QStringLiteral("fonts.conf"));
    if (path == system)
        return faces; // a book started by a book: the configuration stands already
    QFile current(path);
    const bool same = current.open(QIODevice::ReadOnly) && current.readAll() == config.toUtf8();
    current.close();
    if (!same) {
        // Several books may start at once: each replaces the file whole.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0 || !file.commit())
            return {};
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
    return faces;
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
