/*
 * Creates a new edition folder holding a small two-page book: settings, an advert block, two HTML
 * pages, a generated JPEG picture and the edition identifier. writeStarterEdition first checks the
 * title and the folder, then renders the picture and derives the identifier, and only then writes
 * files. Every file goes through write, which refuses to replace an existing file. Text files pass
 * through bookText, so the fixed templates below reach disk as Windows-1251 with CR LF line ends.
 * The title and the reader-name placeholder fill the templates' %1 and %2 slots.
 */
#include "StarterEdition.h"

#include "EditionId.h"
#include "core/package/Cp1251.h"
#include "core/package/EditionFiles.h"
#include "core/platform/Error.h"
#include "core/viewer/NamePlaceholder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cmath>

namespace kvq::builder {

namespace {

// Shared head of both pages, with %1 as the page title. The meta tag declares windows-1251 because
// bookText encodes the whole page that way.
const QString PageHead = QStringLiteral(
    "<!DOCTYPE html>\n"
    "<html lang=\"ru\">\n"
    "<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\n"
    "<title>%1</title>\n"
    "<style>\n"
    "body { margin: 0; background-color: #ffffff; color: #2f3128; font-family: Verdana, Tahoma, sans-serif; "
    "font-size: 15px; }\n"
    "div.text { max-width: 760px; margin: 28px 40px; line-height: 1.6; }\n"
    "h1 { color: #4d7500; font-size: 25px; font-weight: normal; }\n"
    "a { color: #306dd0; }\n"
    "img { border: 0; }\n"
    "</style>\n"
    "</head>\n");

// %1 takes the escaped title and %2 the name placeholder, which the book replaces with the
// reader's name. The image refers to im000 without an extension, as links do, and its 320 by 200
// size is the size starterPicture draws.
const QString FirstPage = QStringLiteral(
    "<body>\n"
    "<div class=\"text\">\n"
    "<h1>%1</h1>\n"
    "<p>Здравствуйте, %2! Это первая страница книги: с неё читатель начинает.</p>\n"
    "<p><img src=\"im000\" width=\"320\" height=\"200\" alt=\"\"></p>\n"
    "<p>Страницы книги — файлы p1.html, p2.html и дальше, картинки — im000.jpg, im001.jpg и дальше. "
    "Ссылка на страницу пишется без расширения: <a href=\"p2\">вторая страница</a>.</p>\n"
    "</div>\n"
    "</body>\n"
    "</html>\n");

const QString SecondPage =
    QStringLiteral("<body>\n"
                   "<div class=\"text\">\n"
                   "<h1>Вторая страница</h1>\n"
                   "<p>Имя читателя, %1, книга подставляет вместо метки на любой странице.</p>\n"
                   "<p><a href=\"p1\">К первой странице</a></p>\n"
                   "</div>\n"
                   "</body>\n"
                   "</html>\n");

// %1 takes the title unescaped, since this is not HTML. The title check refuses line breaks, so
// the title stays on its own ProektName line and cannot start a new key.
const QString Settings = QStringLiteral("[Type]\n"
                                        "ProektType=Ebook\n"
                                        "\n"
                                        "[Ebook]\n"
                                        "Style=1\n"
                                        "Images=1\n"
                                        "Pages=2\n"
                                        "Media=0\n"
                                        "\n"
                                        "[Info]\n"
                                        "ProektName=%1\n"
                                        "Name=Автор книги\n"
                                        "Sait=https://example.org/\n"
                                        "Email=author@example.org\n"
                                        "Tel=+7 000 000-00-00\n"
                                        "Photo=0\n"
                                        "\n"
                                        "[Addons]\n"
                                        "WordFile=0\n"
                                        "ExcelFile=0\n"
                                        "\n"
                                        "[AdvertLinks]\n"
                                        "PartnerLink=https://example.org/\n"
                                        "\n"
                                        "[Browser]\n"
                                        "Link=https://example.org/\n"
                                        "Text=Сайт автора\n");

// %1 is the title and %2 the name placeholder, both placed unescaped into ini lines.
const QString Advert = QStringLiteral("[Rebrand]\n"
                                      "Zagolovok=%1\n"
                                      "String1=Электронная книга\n"
                                      "String2=Для читателя по имени %2\n"
                                      "TextLink=Сайт автора\n"
                                      "BrandLink=https://example.org/\n");

// A quiet landscape, so the first page shows a picture from the start: sky, a sun, a hill.
QByteArray starterPicture()
{
    // For each pixel, later tests override earlier ones: sky first, then the sun disc, then the
    // hill, so the hill covers the sun where the two overlap. At x = 0 the hill line is 140 +
    // 18·sin(0) = 140, so rows 141 to 199 are green there. The sun is the disc of radius 26 around
    // (240, 55).
    QImage image(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double hill = 140 + 18 * std::sin(x / 45.0);
            const double sun = std::hypot(x - 240.0, y - 55.0);
            // The sky brightens downwards: red runs from 0.62 at the top towards 0.92 at y = 200,
            // and green from 0.8 towards 0.95.
            QColor color = QColor::fromRgbF(0.62 + 0.3 * y / 200.0, 0.8 + 0.15 * y / 200.0, 0.95);
            if (sun < 26)
                color = QColor(0xF4, 0xC4, 0x30);
            if (y > hill)
                color = QColor::fromRgbF(0.36 + 0.1 * std::sin(x / 9.0), 0.6, 0.16);
            image.setPixelColor(x, y, color);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes into memory at quality 85. A false return is reported as the missing JPEG plugin,
    // which is the case the message names.
    if (!image.save(&buffer, "JPG", 85))
        throw Error(QStringLiteral("cannot write a JPEG picture: Qt's JPEG image plugin is missing"));
    return bytes;
}

void write(const QDir& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(folder.filePath(name));
    // NewOnly fails when the file already exists, so an author's file is never replaced, even one
    // that appeared after the emptiness check. A short write counts as failure too.
    if (!file.open(QIODevice::NewOnly) || file.write(bytes) != bytes.size())
        throw Error(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

// Windows-1251 with CR LF line ends, as the book's texts are kept.
QByteArray bookText(const QString& text)
{
    // The copy is needed because replace works in place and text is const. Each "\n" of the
    // templates becomes "\r\n" before encoding.
    return cp1251::encode(QString(text).replace(u'\n', QStringLiteral("\r\n")));
}

QString escapeHtml(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

QString writeStarterEdition(const QString& folderPath, const QString& title)
{
    if (title.trimmed().isEmpty())
        throw Error(QStringLiteral("the edition needs a title"));
    // A round trip through encode and decode detects letters Windows-1251 cannot hold, because any
    // such letter comes back changed. Line breaks are refused as well, because the title is placed
    // into single ini lines.
    if (cp1251::decode(cp1251::encode(title)) != title || title.contains(u'\n') || title.contains(u'\r'))
        throw Error(QStringLiteral("the title \"%1\" has characters Windows-1251 lacks; the book could not "
                                   "show them")
                        .arg(title));
    QDir folder(folderPath);
    // Hidden entries count, so a folder holding only a dot file is refused. A folder that does not
    // exist yet is allowed and is created next.
    if (folder.exists() && !folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        throw Error(
            QStringLiteral("%1 is not empty: a new edition goes into a new or empty folder").arg(folderPath));
    // mkpath also succeeds when the folder already exists, which covers the empty-folder case.
    if (!QDir().mkpath(folderPath))
        throw Error(QStringLiteral("cannot create the folder %1").arg(folderPath));

    // The picture is made before the first file is written, so a missing JPEG plugin fails while
    // the folder is still empty.
    const QByteArray picture = starterPicture();
    // absolutePath resolves a relative or "." path first, so fileName yields a real folder name to
    // offer alongside the title.
    const QString id = suggestEditionId(title, QFileInfo(folder.absolutePath()).fileName());
    write(folder, edition::SettingsStream, bookText(Settings.arg(title)));
    write(folder, edition::AdvertFile, bookText(Advert.arg(title, NamePlaceholder.toString())));
    write(folder, edition::FirstPageFile,
          bookText(PageHead.arg(escapeHtml(title)) +
                   FirstPage.arg(escapeHtml(title), NamePlaceholder.toString())));
    // The second page's title is fixed text, so it is not escaped.
    write(folder, QStringLiteral("p2.html"),
          bookText(PageHead.arg(QStringLiteral("Вторая страница")) +
                   SecondPage.arg(NamePlaceholder.toString())));
    write(folder, QStringLiteral("im000.jpg"), picture);
    // The identifier is stored as Latin-1 with a single "\n", unlike the CR LF text files.
    write(folder, edition::EditionIdFile, id.toLatin1() + '\n');
    return id;
}

} // namespace kvq::builder
