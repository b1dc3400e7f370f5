#include "shell/platform/WebEngineSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QSaveFile>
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
    // The engine keeps its pages away from the desktop's accessibility bus on Linux unless asked: a
    // screen reader would find the page's document empty, with no name, text, headings or links.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    // The engine takes its language from the default locale when it starts, whatever the
    // desktop's language; its Russian texts come with it (qtwebengine_locales/ru.pak).
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void loadTranslations()
{
    for (const QString& catalogue : {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), catalogue, QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

namespace {

// Where Debian's fonts-wine puts its faces.
constexpr const char* faceFolders[] = {"/usr/share/wine/fonts"};

struct FontConfigFile {
    QString path;
    QString system; // the configuration it takes in
    QString faces;  // the folder of the Tahoma faces
};

// Whether a face of the family is installed where the system's configuration finds faces: the
// question comes before the font configuration may be asked (it reads its configuration once, and
// the web engine shares what it read). A real MS Sans Serif is a bitmap face, which the
// configuration leaves out anyway.
bool faceFileInstalled(const QString& fileNamePrefix)
{
    const QStringList folders = {QStringLiteral("/usr/share/fonts"), QStringLiteral("/usr/local/share/fonts"),
                                 QDir::homePath() + QStringLiteral("/.fonts"),
                                 QDir::homePath() + QStringLiteral("/.local/share/fonts")};
    for (const QString& folder : folders) {
        QDirIterator files(folder, {fileNamePrefix + u'*'}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString name = files.next();
            if (name.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive) ||
                name.endsWith(QStringLiteral(".otf"), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

// The system's configuration with the Tahoma faces of `faces` added, and Tahoma put first for each
// family of `missing`. Only the Tahoma faces of that folder: its other faces (bitmap system fonts,
// symbol faces) would stand in for families the system answers better. The web engine takes a face
// for a family it was not asked for only when the configuration puts it first.
QByteArray fontConfig(const FontConfigFile& file, const QStringList& missing)
{
    QString aliases;
    for (const QString& family : missing) {
        aliases +=
            QStringLiteral("  <alias binding=\"same\"><family>%1</family><prefer><family>Tahoma</family>"
                           "</prefer></alias>\n")
                .arg(family.toHtmlEscaped());
    }
    return QStringLiteral("<?xml version=\"1.0\"?>\n"
                          "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                          "<fontconfig>\n"
                          "  <include ignore_missing=\"yes\">%1</include>\n"
                          "  <dir>%2</dir>\n"
                          "  <selectfont>\n"
                          "    <rejectfont><glob>%2/*</glob></rejectfont>\n"
                          "    <acceptfont><glob>%2/tahoma*.ttf</glob></acceptfont>\n"
                          "  </selectfont>\n"
                          "%3"
                          "</fontconfig>\n")
        .arg(file.system.toHtmlEscaped(), file.faces.toHtmlEscaped(), aliases)
        .toUtf8();
}

// Several books may start at once: each replaces the file whole, and only when it differs.
bool write(const QString& path, const QByteArray& content)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return true;
    current.close();
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

} // namespace

QString registerFontFaces(const QString& folder)
{
    FontConfigFile file;
    for (const char* candidate : faceFolders) {
        if (QFileInfo::exists(QString::fromLatin1(candidate) + QStringLiteral("/tahoma.ttf"))) {
            file.faces = QString::fromLatin1(candidate);
            break;
        }
    }
    if (file.faces.isEmpty() || folder.isEmpty())
        return {};
    file.path = QDir(folder).filePath(QStringLiteral("fonts.conf"));
    file.system = qEnvironmentVariableIsEmpty("FONTCONFIG_FILE") ? QStringLiteral("/etc/fonts/fonts.conf")
                                                                 : qEnvironmentVariable("FONTCONFIG_FILE");
    if (file.system == file.path)
        return file.faces; // a book started by a book: the configuration stands already
    QStringList missing{QStringLiteral("MS Sans Serif")};
    if (!faceFileInstalled(QStringLiteral("verdana")))
        missing << QStringLiteral("Verdana");
    if (!write(file.path, fontConfig(file, missing)))
        return {};
    qputenv("FONTCONFIG_FILE", QFile::encodeName(file.path));
    return file.faces;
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
