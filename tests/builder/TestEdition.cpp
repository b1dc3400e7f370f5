/*
 * Builds the small edition that builder tests start from, inside a QTemporaryDir owned by the
 * object, and lets a test change one file at a time. Every text goes through writeText, which
 * turns LF into CR LF unless told not to and encodes to Windows-1251, and then through writeBytes.
 * Any failure to write, read or find a key ends the whole test program through qFatal rather than
 * failing one test. check scans the folder anew on each call and returns the checker's findings as
 * text.
 */
#include "TestEdition.h"

#include "EditionChecker.h"
#include "EditionFolder.h"
#include "core/package/Cp1251.h"

#include <QFile>
#include <QRegularExpression>

namespace kvq::test {

namespace {

// Written with LF here. writeText turns each LF into CR LF, the line end that setKey's pattern
// looks for.
const QString Settings = QStringLiteral(
    "[Type]\nProektType=Ebook\n\n"
    "[Ebook]\nStyle=1\nImages=1\nPages=2\nMedia=0\n\n"
    "[Info]\nProektName=Проба пера\nName=Анна Автор\nSait=https://example.org/\nEmail=anna@example.org\n"
    "Tel=+7 000\nPhoto=0\n\n"
    "[Addons]\nWordFile=0\nExcelFile=0\n\n"
    "[AdvertLinks]\nPartnerLink=https://example.org/partner\n\n"
    "[Browser]\nLink=https://example.org/\nText=Сайт автора\n");

const QString Advert = QStringLiteral("[Rebrand]\nZagolovok=Книги\nString1=Первая строка\nString2=Вторая "
                                      "строка\nTextLink=Сайт\nBrandLink=https://example.org/brand\n");

const QString SecondPage =
    QStringLiteral("<html><head><title>Вторая</title></head>\n<body>\n"
                   "<p>Вторая страница.</p>\n<a href=\"p1\">назад</a>\n</body></html>\n");

} // namespace

QString TestEdition::firstPage(const QString& extraLine)
{
    return QStringLiteral("<html><head><title>Первая</title></head>\n<body>\n"
                          "<p>Здравствуйте, <KvqUser>!</p>\n%1"
                          "<img src=\"im000\" alt=\"\">\n<a href=\"p2\">дальше</a>\n</body></html>\n")
        .arg(extraLine.isNull() ? QString() : extraLine + u'\n');
}

TestEdition::TestEdition()
{
    writeText(QStringLiteral("settings.ini"), Settings);
    writeText(QStringLiteral("advblock.ini"), Advert);
    writeText(QStringLiteral("p1.html"), firstPage());
    writeText(QStringLiteral("p2.html"), SecondPage);
    // With crlf false, only the Windows-1251 encoding is applied; the value holds no line end
    // anyway.
    writeText(QStringLiteral("edition.id"), QStringLiteral("test-edition-000001"), false);
    addPicture(QStringLiteral("im000.jpg"));
}

void TestEdition::writeText(const QString& name, const QString& text, bool crlf) const
{
    QString lines = text;
    // Each \n becomes \r\n, so a text that already holds \r\n would end up with \r\r\n.
    if (crlf)
        lines.replace(u'\n', QStringLiteral("\r\n"));
    writeBytes(name, cp1251::encode(lines));
}

void TestEdition::writeBytes(const QString& name, const QByteArray& bytes) const
{
    QFile file(filePath(name));
    // Truncate makes a rewrite replace the whole file, and a write shorter than the bytes counts
    // as failure and exits through qFatal.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

void TestEdition::remove(const QString& name) const
{
    // The result is ignored, so removing a file that is not there is not an error.
    QFile::remove(filePath(name));
}

void TestEdition::addToFirstPage(const QString& line) const
{
    writeText(QStringLiteral("p1.html"), firstPage(line));
}

void TestEdition::setKey(const QString& key, const QString& value, const QString& file) const
{
    QFile in(filePath(file));
    if (!in.open(QIODevice::ReadOnly))
        qFatal("no %s", qPrintable(file));
    QString text = cp1251::decode(in.readAll());
    in.close();
    // Matches a whole key=value line ending in CR LF at the start of any line. The key goes in
    // unescaped, so it must contain no regex characters, and a last line without CR LF would not
    // match.
    const QRegularExpression line(QStringLiteral("^%1=[^\\r\\n]*\\r\\n").arg(key),
                                  QRegularExpression::MultilineOption);
    if (!line.match(text).hasMatch())
        qFatal("no key %s in %s", qPrintable(key), qPrintable(file));
    // A null value deletes the line along with its CR LF. Otherwise the value goes in as is, so a
    // value holding \r\n adds lines; PlayerEntriesTest uses this to add KindMedia after Media.
    text.replace(line, value.isNull() ? QString() : QStringLiteral("%1=%2\r\n").arg(key, value));
    writeBytes(file, cp1251::encode(text));
}

void TestEdition::addPicture(const QString& name) const
{
    // QFile::copy does not overwrite an existing file, so the old one is removed first.
    QFile::remove(filePath(name));
    if (!QFile::copy(QStringLiteral(KVQ_EDITIONS_DIR "/minimal/im001.jpg"), filePath(name)))
        qFatal("cannot copy a picture");
}

QStringList TestEdition::check() const
{
    // Scanned anew on each call, so the findings reflect every change made so far.
    const builder::EditionFolder folder = builder::EditionFolder::scan(path());
    QStringList lines;
    for (const builder::Problem& problem : builder::EditionChecker(folder).check())
        lines.append(problem.toString());
    return lines;
}

} // namespace kvq::test
