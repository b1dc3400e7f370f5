#include "ReaderRequirements.h"

#include <QSysInfo>

namespace kvq::builder {

QStringList readerPackages()
{
    return {
        // Qt 6 and its web engine (whose drawing surface the main window takes from the start),
        // printing, and the local socket through which a second start finds the running book
        QStringLiteral("libqt6core6"),
        QStringLiteral("libqt6gui6"),
        QStringLiteral("libqt6widgets6"),
        QStringLiteral("libqt6network6"),
        QStringLiteral("libqt6webenginecore6"),
        QStringLiteral("libqt6webenginewidgets6"),
        QStringLiteral("libqt6quickwidgets6"),
        QStringLiteral("libqt6printsupport6"),
        // loaded at run time: the X platform, the buttons' SVG pictures, the media system the
        // shell's audio module links and its MP3 players, the web engine's own menus and dialogs in
        // Russian
        QStringLiteral("qt6-qpa-plugins"),
        QStringLiteral("libqt6svg6"),
        QStringLiteral("libgstreamer1.0-0"),
        QStringLiteral("gstreamer1.0-plugins-base"),
        QStringLiteral("gstreamer1.0-plugins-good"),
        QStringLiteral("qt6-translations-l10n"),
        // the book's storage and checksums, pictures, greeting length (audio module), printing (loaded
        // with the first job) and the desktop's programs
        QStringLiteral("libgsf-1-114"),
        QStringLiteral("libjpeg62-turbo"),
        QStringLiteral("libmpg123-0"),
        QStringLiteral("libcups2"),
        QStringLiteral("libglib2.0-0"),
        QStringLiteral("zlib1g"),
        // the book's word index, which its search reads
        QStringLiteral("libxapian30"),
        // the X connection, to which the side windows hand their fade at once
        QStringLiteral("libxcb1"),
        // a face with Cyrillic letters where Tahoma is missing, and the opener of web and mail links
        QStringLiteral("fonts-dejavu-core"),
        QStringLiteral("xdg-utils"),
    };
}

QString readerRequirements()
{
    return QStringLiteral(
               "readers open this book on Linux (%1) with Qt %2.%3 or newer, e.g. Debian 12; there "
               "they install once:\n  sudo apt install %4\n")
        .arg(QSysInfo::buildCpuArchitecture())
        .arg(QT_VERSION_MAJOR)
        .arg(QT_VERSION_MINOR)
        .arg(readerPackages().join(u' '));
}

} // namespace kvq::builder
