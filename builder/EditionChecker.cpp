#include "EditionChecker.h"

#include "core/package/Cp1251.h"
#include "core/package/EditionFiles.h"
#include "core/settings/ProfileReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace kvq::builder {

namespace {

using Severity = Problem::Severity;

QByteArray readAll(const QFileInfo& file)
{
    QFile f(file.filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int lineOf(const QString& text, qsizetype position)
{
    return int(text.left(position).count(u'\n')) + 1;
}

bool isValidUtf8WithMultibyte(const QByteArray& bytes)
{
    bool multibyte = false;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            multibyte = true;
            break;
        }
    }
    if (!multibyte)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes); // decode() is lazy: converting runs it
    return !utf8.hasError();
}

} // namespace

QString Problem::toString() const
{
    const QString where = line > 0 ? QStringLiteral("%1:%2").arg(file).arg(line) : file;
    return QStringLiteral("%1: %2: %3").arg(where, severity == Severity::Error ? "error" : "warning", text);
}

QList<Problem> EditionChecker::check() const
{
    QList<Problem> out;
    if (!m_folder.settings)
        out.append({Severity::Error, "settings.ini", 0, "the edition has no settings file"});
    if (!m_folder.pages.contains(1))
        out.append({Severity::Error, "p1.html", 0, "the edition has no first page"});
    if (!m_folder.advertBlock)
        out.append({Severity::Warning, "advblock.ini", 0,
                    "the edition has no advert block; the book will report it missing at start"});

    int expected = 1;
    for (auto it = m_folder.pages.cbegin(); it != m_folder.pages.cend(); ++it, ++expected) {
        if (it.key() != expected) {
            out.append({Severity::Warning, it.value().fileName(), 0,
                        QStringLiteral("pages are numbered with a gap: p%1 is missing").arg(expected)});
            expected = it.key();
        }
        checkPage(it.key(), out);
    }
    if (m_folder.settings)
        checkText(m_folder.settings->fileName(), readAll(*m_folder.settings), out);
    if (m_folder.advertBlock)
        checkText(m_folder.advertBlock->fileName(), readAll(*m_folder.advertBlock), out);
    checkAnnouncedFiles(out);
    return out;
}

void EditionChecker::checkText(const QString& fileName, const QByteArray& bytes, QList<Problem>& out) const
{
    if (isValidUtf8WithMultibyte(bytes)) {
        out.append({Severity::Warning, fileName, 0,
                    "the text is UTF-8, not Windows-1251: its letters will show garbled "
                    "(convert it with: iconv -f utf-8 -t windows-1251)"});
        return;
    }
    const qsizetype undefinedAt = bytes.indexOf(char(cp1251::undefinedByte));
    if (undefinedAt >= 0) {
        out.append({Severity::Warning, fileName, int(bytes.left(undefinedAt).count('\n')) + 1,
                    "byte 0x98 is not a Windows-1251 character"});
    }
    const qsizetype nulAt = bytes.indexOf('\0');
    if (nulAt >= 0) {
        out.append({Severity::Warning, fileName, int(bytes.left(nulAt).count('\n')) + 1,
                    "a NUL byte: the book shows nothing of the text after it"});
    }
}

void EditionChecker::checkPage(int number, QList<Problem>& out) const
{
    const QFileInfo& file = m_folder.pages.value(number);
    const QByteArray bytes = readAll(file);
    checkText(file.fileName(), bytes, out);
    const QString text = cp1251::decode(bytes);

    // Links: every relative href names a page of the edition.
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pageLink(QStringLiteral("^p([1-9][0-9]*)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (auto it = href.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString target = m.captured(2) + m.captured(3) + m.captured(4);
        const int line = lineOf(text, m.capturedStart());
        if (target.startsWith(u"http") || target.startsWith(u"mailto:"))
            continue;
        if (target == u"kvq_mult" || target == u"kvq_word" || target == u"kvq_excel")
            continue;
        if (target.startsWith(u'#')) {
            out.append({Severity::Warning, file.fileName(), line,
                        QStringLiteral("in-page link \"%1\": the book takes it for a page that does not "
                                       "exist")
                            .arg(target)});
            continue;
        }
        const auto page = pageLink.match(target);
        if (!page.hasMatch() || !m_folder.pages.contains(page.captured(1).toInt())) {
            out.append({Severity::Warning, file.fileName(), line,
                        QStringLiteral("link to \"%1\", a page the edition does not have").arg(target)});
        }
    }

    // Pictures: the book turns every double-quoted value beginning with "im" into a picture address.
    static const QRegularExpression quotedIm(QStringLiteral("\"(im[^\"]*)\""),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pictureName(QStringLiteral("^im[0-9]{3}$"),
                                                QRegularExpression::CaseInsensitiveOption);
    for (auto it = quotedIm.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString value = m.captured(1);
        const int line = lineOf(text, m.capturedStart());
        if (!pictureName.match(value).hasMatch()) {
            out.append({Severity::Warning, file.fileName(), line,
                        QStringLiteral("\"%1\" begins with \"im\" and will be turned into a picture address")
                            .arg(value)});
        } else if (!m_folder.pictures.contains(value.toUpper())) {
            out.append({Severity::Warning, file.fileName(), line,
                        QStringLiteral("picture \"%1\" is not in the edition").arg(value)});
        }
    }

    // Named pictures stand anywhere in the text, under their bare names.
    for (const QString& named : NamedPictures) {
        const qsizetype at = text.indexOf(named, 0, Qt::CaseInsensitive);
        if (at >= 0 && !m_folder.pictures.contains(named)) {
            out.append(
                {Severity::Warning, file.fileName(), lineOf(text, at),
                 QStringLiteral("\"%1\" names a picture the edition does not have").arg(named.toLower())});
        }
    }
}

void EditionChecker::checkAnnouncedFiles(QList<Problem>& out) const
{
    if (!m_folder.settings)
        return;
    const ProfileReader settings = ProfileReader::fromFile(m_folder.settings->filePath());
    struct Announced {
        const char* section;
        const char* key;
        QString stream;
    };
    QList<Announced> announced = {{"Info", "Photo", edition::PhotoStream},
                                  {"Addons", "WordFile", edition::WordStream},
                                  {"Addons", "ExcelFile", edition::ExcelStream}};
    if (settings.readFlag(u"Ebook", u"Media")) {
        const QString kind = settings.readString(u"Ebook", u"KindMedia", QStringLiteral("1"));
        if (kind == u"Audio")
            announced.append({"Ebook", "Media", edition::AudioStream});
        else if (kind == u"Video")
            announced.append({"Ebook", "Media", edition::VideoStream});
        else
            out.append({Severity::Warning, m_folder.settings->fileName(), 0,
                        QStringLiteral("Media is on but KindMedia is \"%1\", neither \"Audio\" nor \"Video\"")
                            .arg(kind)});
    }
    for (const Announced& a : announced) {
        if (settings.readFlag(QString::fromLatin1(a.section), QString::fromLatin1(a.key)) &&
            !m_folder.storageFiles.contains(a.stream)) {
            out.append({Severity::Warning, m_folder.settings->fileName(), 0,
                        QStringLiteral("%1 is on but the edition has no %2").arg(a.key, a.stream)});
        }
    }
}

} // namespace kvq::builder
