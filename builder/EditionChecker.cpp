/*
 * Checks an edition folder before it becomes a book and reports each finding as a Problem with a
 * severity, file, line, text and an optional code. EditionChecker::check hands the folder and an
 * empty list to Checks, whose run goes through fixed stages: the folder's files, the settings, the
 * advert block, the pages, the pictures, the attached storage files, then reachability from the
 * first page. Stages share state: checkSettings fills the parsed settings and the codes accepted
 * everywhere, which later stages read, and each page check records its links, shown pictures and
 * accepted codes for checkReach and add. Page files are read and parsed on several threads,
 * everything else on the calling thread.
 */
#include "EditionChecker.h"

#include "EditionId.h"
#include "LinkRules.h"
#include "PageScan.h"
#include "core/package/EditionFiles.h"
#include "core/platform/Error.h"
#include "core/platform/JpegDecoder.h"
#include "core/platform/Mp3Probe.h"
#include "core/settings/ProfileReader.h"
#include "core/viewer/PageRules.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <span>
#include <thread>
#include <vector>

namespace kvq::builder {

// The [Ebook] keys the book reads as integers; checkSettings reports any present value that fails
// to parse.
const QStringList EditionChecker::IntegerKeys = {QStringLiteral("Style"), QStringLiteral("Images"),
                                                 QStringLiteral("Pages")};

namespace {

using Severity = Problem::Severity;

QByteArray readAll(const QFileInfo& file)
{
    QFile f(file.filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Key {
    const char16_t* section;
    const char16_t* key;
};

// Text keys the reader sees; a missing one reads as "1".
constexpr Key VisibleTextKeys[] = {
    {u"Info", u"ProektName"}, {u"Info", u"Name"},    {u"Info", u"Sait"},
    {u"Info", u"Email"},      {u"Info", u"Tel"},     {u"AdvertLinks", u"PartnerLink"},
    {u"Browser", u"Link"},    {u"Browser", u"Text"},
};
// Required only when [Ebook] Media is on.
constexpr Key GreetingTextKeys[] = {{u"Ebook", u"KindMedia"}, {u"Ebook", u"MultText"}};
// The advert block's own keys, checked in its file rather than in the settings.
constexpr Key AdvertKeys[] = {{u"Rebrand", u"Zagolovok"},
                              {u"Rebrand", u"String1"},
                              {u"Rebrand", u"String2"},
                              {u"Rebrand", u"TextLink"},
                              {u"Rebrand", u"BrandLink"}};

// Where the desktop is asked to open an address, it must be a whole one with its scheme.
bool desktopOpens(const QString& address)
{
    // A bare host name typed without a scheme parses as a relative URL with an empty scheme, and
    // is rejected.
    const QUrl url(address);
    return url.isValid() && !url.scheme().isEmpty();
}

// Whether a JPEG file holds its end: its segments, then the coded picture up to the end marker. A file
// cut short shows only its upper part, the rest grey.
bool jpegIsWhole(QByteArrayView bytes)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    // Starts at 2, past the start-of-image marker, which the format detection has already
    // recognised.
    qsizetype at = 2;
    // The segments before the picture's data, each with its length.
    while (at + 2 <= bytes.size()) {
        // Every segment must begin with 0xFF, and anything else means a broken structure; repeated
        // 0xFF bytes are fill and skipped one at a time.
        if (byte(at) != 0xFF)
            return false;
        const unsigned char marker = byte(at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // Reaching end-of-image while walking the segments means the file is whole.
        if (marker == 0xD9)
            return true;
        if (at + 4 > bytes.size())
            return false;
        // The big-endian length counts its own two bytes but not the marker, hence 2 + length: an
        // APP0 at offset 2 with length 0x0010 moves at to 20.
        const qsizetype length = (qsizetype(byte(at + 2)) << 8) | byte(at + 3);
        at += 2 + length;
        // Only start-of-scan (0xDA) is followed by coded data; every other segment is skipped by
        // its length alone.
        if (marker != 0xDA)
            continue;
        // Coded data: a 0xFF in it is followed by 0x00 or a restart marker; anything else is the next
        // segment (progressive pictures have several scans) or the end.
        while (at + 1 < bytes.size()) {
            // Stops on a 0xFF followed by anything but 0x00, a restart marker 0xD0 to 0xD7 or more
            // fill, leaving at on that marker for the outer loop to read.
            if (byte(at) == 0xFF && byte(at + 1) != 0x00 && !(byte(at + 1) >= 0xD0 && byte(at + 1) <= 0xD7) &&
                byte(at + 1) != 0xFF)
                break;
            ++at;
        }
    }
    // Running out of bytes before 0xFFD9 means the file is cut short.
    return false;
}

// The quick look first: a whole JPEG ends with its end marker, perhaps with a little padding after it.
bool jpegEnds(QFile& file)
{
    // Looks only at the last 64 bytes (fewer for a smaller file), so a whole picture is confirmed
    // without reading it entirely.
    const qint64 size = file.size();
    const qint64 tail = std::min<qint64>(size, 64);
    if (!file.seek(size - tail))
        return false;
    const QByteArray last = file.read(tail);
    // Puts the file back right after the 1024-byte head checkPictures read, so its following
    // readAll returns the rest and head plus that is the whole file.
    file.seek(1024);
    return last.contains("\xFF\xD9");
}

// Above this size an attachment costs the reader more than a page's worth: the book grows by it and
// starts that much later.
constexpr qint64 LargeAttachmentBytes = qint64(20) << 20;

QString megabytes(qint64 bytes)
{
    // 31457280 bytes gives "30.0 MB".
    return QString::number(double(bytes) / (1 << 20), 'f', 1) + QStringLiteral(" MB");
}

// Holds the folder and the output list by reference, so it must not outlive either; one object
// serves one run.
class Checks {
public:
    Checks(const EditionFolder& folder, QList<Problem>& out) : m_folder(folder), m_out(out) {}

    void run()
    {
        // Stage order matters: the settings come before the pages so their accepted codes filter
        // page findings, and the pages come before checkReach, which needs the links they record.
        checkFolder();
        inLineOrder([this] { checkSettings(); });
        inLineOrder([this] { checkAdvert(); });
        // reads lines up with the page iteration below because both follow the folder's own page
        // order.
        const std::vector<PageRead> reads = readPages();
        std::size_t i = 0;
        for (auto it = m_folder.pages.cbegin(); it != m_folder.pages.cend(); ++it)
            checkPage(it.key(), it.value(), reads[i++]);
        checkPictures();
        checkStorageFiles();
        checkReach();
    }

private:
    // What one check adds, ordered by line: the file's own findings first, then line by line.
    template <typename Check> void inLineOrder(Check check)
    {
        const qsizetype from = m_out.size();
        check();
        std::stable_sort(m_out.begin() + from, m_out.end(),
                         [](const Problem& a, const Problem& b) { return a.line < b.line; });
    }

    // A finding without a code can never be accepted away.
    void add(Severity severity, const QString& file, int line, const QString& text, const QString& code = {})
    {
        // The settings file's "; kavquill-build: accept CODE" lines hold for every file; a page's own
        // comments for that page, whose findings are judged there.
        if (!code.isEmpty() &&
            (m_acceptedEverywhere.contains(code) || m_acceptedIn.value(file).contains(code)))
            return;
        m_out.append({severity, file, line, text, code});
    }
    QString settingsName() const
    {
        // Falls back to the settings stream's name when the folder has no settings file, so
        // findings still name a file.
        return m_folder.settings ? m_folder.settings->fileName() : edition::SettingsStream;
    }

    bool hasPage(int number) const { return m_folder.pages.contains(number); }
    // The name is upper-cased before the lookup, as the folder keys its pictures.
    bool hasPicture(const QString& name) const { return m_folder.pictures.contains(name.toUpper()); }

    // The page a name looks up, letter case aside: "P" and the page's number as written in its file.
    int pageNamed(const QString& name) const
    {
        // "P12" gives 12 when page 12 exists; "p012", "p0" and "p12.html" do not match and give 0,
        // which means no page, since numbers start at 1.
        static const QRegularExpression pageName(QStringLiteral("^p([1-9][0-9]*)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const auto m = pageName.match(name);
        const int number = m.hasMatch() ? m.captured(1).toInt() : 0;
        return hasPage(number) ? number : 0;
    }

    void checkFolder()
    {
        if (!m_folder.settings)
            add(Severity::Error, edition::SettingsStream, 0,
                QStringLiteral("the edition has no settings file: the book stops at start"));
        if (!hasPage(1))
            add(Severity::Error, edition::FirstPageFile, 0,
                QStringLiteral("the edition has no first page: the book opens on it"));
        // Only an existing identifier file is validated; a missing one is written by the build
        // after the checks.
        if (m_folder.editionIdFile) {
            try {
                readEditionId(m_folder);
            } catch (const Error& e) {
                add(Severity::Error, m_folder.editionIdFile->fileName(), 1, e.text());
            }
        }
        for (const QFileInfo& file : m_folder.brokenLinks) {
            add(Severity::Error, file.fileName(), 0,
                QStringLiteral("a symbolic link to %1, which does not exist: the book would be without it")
                    .arg(file.symLinkTarget()));
        }
        for (const QFileInfo& file : m_folder.strayFiles) {
            add(Severity::Warning, file.fileName(), 0,
                QStringLiteral("not packed: its name is none of an edition's files (p1.html, im000.jpg, ... "
                               "see editions/README.md), or another file already is that part"));
        }
    }

    // Errors for the two ini files: the book decodes them as Windows-1251 whatever they hold.
    void checkIniEncoding(const QString& file, QByteArrayView bytes)
    {
        // A line number of zero means no such finding.
        const EncodingFindings found = inspectEncoding(bytes);
        if (found.utf8Line)
            add(Severity::Error, file, found.utf8Line,
                QStringLiteral("the text is UTF-8, not Windows-1251: the book shows its letters garbled "
                               "(convert it with: iconv -f utf-8 -t windows-1251)"));
        if (found.undefinedLine)
            add(Severity::Error, file, found.undefinedLine,
                QStringLiteral("byte 0x98 is not a Windows-1251 character"));
    }

    void checkMissingKeys(const QString& file, const ProfileReader& profile, std::span<const Key> keys)
    {
        for (const Key& k : keys) {
            if (!profile.keyLine(k.section, k.key))
                add(Severity::Warning, file, 0,
                    QStringLiteral("no key %1 in [%2]: the book shows \"1\" in its place")
                        .arg(QStringView(k.key), QStringView(k.section)));
        }
    }

    void checkDesktopAddress(const QString& file, const ProfileReader& profile, Key k)
    {
        const int line = profile.keyLine(k.section, k.key);
        const QString address = profile.readString(k.section, k.key, {});
        // Only a key that is present is judged; a missing one is left to the missing-key checks.
        if (line && !desktopOpens(address))
            add(Severity::Warning, file, line,
                QStringLiteral("%1=%2 is not a whole address (https://...): the desktop cannot open it")
                    .arg(QStringView(k.key), address));
    }

    void checkSettings()
    {
        if (!m_folder.settings)
            return;
        const QString file = settingsName();
        // The bytes are read once, so the encoding check and the parser see the same data;
        // m_settings then serves checkStorageFiles too.
        const QByteArray bytes = readAll(*m_folder.settings);
        checkIniEncoding(file, bytes);
        m_settings = ProfileReader::fromBytes(bytes);
        static const QRegularExpression directive(
            QStringLiteral("^\\s*;\\s*kavquill-build:\\s*accept\\s+([^\\r\\n]*)"),
            QRegularExpression::MultilineOption);
        // The directive is plain ASCII, so Latin-1 decoding finds it whatever the file's encoding.
        // "; kavquill-build: accept dead-link, unshown" adds two codes, split on spaces and
        // commas.
        for (auto it = directive.globalMatch(QString::fromLatin1(bytes)); it.hasNext();)
            m_acceptedEverywhere += it.next().captured(1).split(QRegularExpression(QStringLiteral("[\\s,]+")),
                                                                Qt::SkipEmptyParts);

        for (const QString& key : EditionChecker::IntegerKeys) {
            try {
                // The default of 1 covers a missing key; only a present value that does not parse
                // throws.
                m_settings.readInteger(u"Ebook", key, 1);
            } catch (const Error& e) {
                add(Severity::Error, file, m_settings.keyLine(u"Ebook", key),
                    QStringLiteral("%1=%2 is not a whole number: the book stops reading its settings there "
                                   "with \"%3\"")
                        .arg(key, m_settings.readString(u"Ebook", key, {}), e.text()));
            }
        }
        checkMissingKeys(file, m_settings, VisibleTextKeys);

        // The files the settings announce, and the greeting's kind.
        struct Announced {
            Key key;
            QString stream;
            bool on;
        };
        const bool media = m_settings.readFlag(u"Ebook", u"Media");
        // A missing KindMedia reads as "1" and is not called a bad kind, since the warning below
        // needs the key's line.
        const QString kind = m_settings.readString(u"Ebook", u"KindMedia", QStringLiteral("1"));
        if (media) {
            checkMissingKeys(file, m_settings, GreetingTextKeys);
            if (kind != u"Audio" && kind != u"Video" && m_settings.keyLine(u"Ebook", u"KindMedia"))
                add(Severity::Warning, file, m_settings.keyLine(u"Ebook", u"KindMedia"),
                    QStringLiteral(
                        "Media is on but KindMedia is \"%1\", neither \"Audio\" nor \"Video\": the "
                        "book has no greeting to play")
                        .arg(kind));
        }
        // Each file the settings can switch on, with whether they do; audio and video share the
        // Media key and are told apart by KindMedia.
        const QList<Announced> announced = {
            {{u"Info", u"Photo"}, edition::PhotoStream, m_settings.readFlag(u"Info", u"Photo")},
            {{u"Addons", u"WordFile"}, edition::WordStream, m_settings.readFlag(u"Addons", u"WordFile")},
            {{u"Addons", u"ExcelFile"}, edition::ExcelStream, m_settings.readFlag(u"Addons", u"ExcelFile")},
            {{u"Ebook", u"Media"}, edition::AudioStream, media && kind == u"Audio"},
            {{u"Ebook", u"Media"}, edition::VideoStream, media && kind == u"Video"},
        };
        for (const Announced& a : announced) {
            const int line = m_settings.keyLine(a.key.section, a.key.key);
            const bool present = m_folder.storageFiles.contains(a.stream);
            // On but absent, or present but never switched on: both are warnings at the switch's
            // line, 0 when the key is missing.
            if (a.on && !present) {
                add(Severity::Warning, file, line,
                    QStringLiteral("%1 is on but the edition has no %2")
                        .arg(QStringView(a.key.key), a.stream));
            } else if (!a.on && present) {
                // The hint names the setting that would turn the file on; for the media files that
                // takes two keys.
                const QString setting =
                    a.stream == edition::AudioStream   ? QStringLiteral("Media=1 with KindMedia=Audio")
                    : a.stream == edition::VideoStream ? QStringLiteral("Media=1 with KindMedia=Video")
                                                       : QStringLiteral("%1=1").arg(QStringView(a.key.key));
                add(Severity::Warning, file, line,
                    QStringLiteral("the edition has %1 but the settings do not switch it on (%2): the book "
                                   "never shows it")
                        .arg(a.stream, setting));
            }
        }

        checkDesktopAddress(file, m_settings, {u"Info", u"Sait"});
        checkDesktopAddress(file, m_settings, {u"AdvertLinks", u"PartnerLink"});
        // The web button hands its link to the page view as it is, so the navigation rules decide.
        if (const int line = m_settings.keyLine(u"Browser", u"Link")) {
            const QString link = m_settings.readString(u"Browser", u"Link", {});
            // Only a link that the navigation rules treat as a page is checked against the
            // edition's pages.
            const LinkTarget target = followAddress(link);
            if (target.kind == LinkTarget::Kind::Page && !pageNamed(target.pageName))
                add(Severity::Warning, file, line,
                    QStringLiteral("Link=%1: the web button looks for a page \"%2\" the edition does not "
                                   "have (the reader gets \"Resource %2 not found\")")
                        .arg(link, target.pageName));
        }
    }

    void checkAdvert()
    {
        // Without the advert block nothing more about it can be checked, so the method stops here.
        if (!m_folder.advertBlock) {
            add(Severity::Error, edition::AdvertFile, 0,
                QStringLiteral("the edition has no advert block: the book stops its start with \"Resource "
                               "%1 not found\" and opens no attachment")
                    .arg(edition::AdvertEntry));
            return;
        }
        const QString file = m_folder.advertBlock->fileName();
        const QByteArray bytes = readAll(*m_folder.advertBlock);
        checkIniEncoding(file, bytes);
        const ProfileReader advert = ProfileReader::fromBytes(bytes);
        checkMissingKeys(file, advert, AdvertKeys);
        checkDesktopAddress(file, advert, {u"Rebrand", u"BrandLink"});
    }

    QString linkProblem(const PageFindings::Link& link) const
    {
        const QString& name = link.target.pageName;
        // The causes are tried from the most specific to the plain dead link, each with its own
        // wording.
        if (link.madePictureAddress)
            return QStringLiteral("link to \"%1\" is turned into a picture address, which the book then "
                                  "takes for a page it does not have")
                .arg(link.href);
        if (hasPicture(name))
            return QStringLiteral("link to \"%1\" opens the picture %2 as a page").arg(link.href, name);
        QString hint;
        static const QRegularExpression withExtension(QStringLiteral("^p([1-9][0-9]*)\\.html?$"),
                                                      QRegularExpression::CaseInsensitiveOption);
        // "p3.html" with page 3 present hints to write "p3"; "p3#top" hints that a place inside a
        // page is not followed; a last path part that is a command once lower-cased hints at
        // letter case.
        if (const auto m = withExtension.match(name); m.hasMatch() && hasPage(m.captured(1).toInt()))
            hint = QStringLiteral("; a page is linked by its name alone: \"p%1\"").arg(m.captured(1));
        else if (name.contains(u'#') && pageNamed(name.section(u'#', 0, 0)))
            hint = QStringLiteral("; a link can lead to another page, not to a place in it");
        else if (const QString command = name.section(u'/', -1).toLower();
                 followAddress(command).kind == LinkTarget::Kind::Command)
            hint = QStringLiteral("; a command is written in small letters: \"%1\"").arg(command);
        return QStringLiteral(
                   "link to \"%1\", a page the edition does not have (the reader gets \"Resource %2 "
                   "not found\")%3")
            .arg(link.href, name, hint);
    }

    // What each page holds, read by the parser: the part of the checks that costs, done for several
    // pages at once. Each page is read on its own; the edition's pictures are only looked up.
    struct PageRead {
        // Both come from the same bytes, read once per page.
        EncodingFindings encoding;
        PageFindings scan;
    };
    std::vector<PageRead> readPages() const
    {
        const QList<QFileInfo> pages = m_folder.pages.values();
        // Each slot is written by exactly one thread, and the threads otherwise only read.
        std::vector<PageRead> reads(std::size_t(pages.size()));
        const auto readEvery = [&](std::size_t from, std::size_t step) {
            for (std::size_t i = from; i < reads.size(); i += step) {
                const QByteArray bytes = readAll(pages[qsizetype(i)]);
                reads[i].encoding = inspectEncoding(bytes);
                reads[i].scan = scanPage(bytes, [this](const QString& name) { return hasPicture(name); });
            }
        };
        // At most one thread per eight pages and no more than the hardware offers; a reported
        // count of zero is raised to 1. 40 pages on 8 cores give 5 threads, thread 2 reading pages
        // 2, 7, 12 and so on.
        const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                            std::max<std::size_t>(reads.size() / 8, 1));
        std::vector<std::thread> helpers;
        for (std::size_t w = 1; w < workers; ++w)
            helpers.emplace_back(readEvery, w, workers);
        // The calling thread takes share 0 itself, then waits for the helpers.
        readEvery(0, workers);
        for (std::thread& helper : helpers)
            helper.join();
        return reads;
    }

    void checkPage(int number, const QFileInfo& page, const PageRead& read)
    {
        const QString file = page.fileName();
        QList<Problem> found;
        const EncodingFindings& encoding = read.encoding;
        // Page findings are gathered apart and filtered at the end by the page's own accept
        // comments and the settings' ones, not through add.
        if (encoding.byteOrderMark)
            found.append({Severity::Warning, file, 1,
                          QStringLiteral("the file begins with UTF-8's byte-order mark: the book shows it as "
                                         "\"п»ї\" at the top of the page (save the page as Windows-1251 "
                                         "without it)"),
                          QStringLiteral("byte-order-mark")});
        if (encoding.utf8Line)
            found.append({Severity::Warning, file, encoding.utf8Line,
                          QStringLiteral("the text is UTF-8, not Windows-1251: the book shows its letters "
                                         "garbled (convert it with: iconv -f utf-8 -t windows-1251)"),
                          QStringLiteral("utf8")});
        if (encoding.utf8RunLine)
            found.append({Severity::Warning, file, encoding.utf8RunLine,
                          QStringLiteral("UTF-8 text in a Windows-1251 page: the reader sees \"%1\" there "
                                         "(the line was pasted from elsewhere; retype it or convert it)")
                              .arg(encoding.utf8RunShown),
                          QStringLiteral("utf8-line")});
        if (encoding.undefinedLine)
            found.append({Severity::Warning, file, encoding.undefinedLine,
                          QStringLiteral("byte 0x98 is not a Windows-1251 character"),
                          QStringLiteral("byte-0x98")});
        if (encoding.nulLine)
            found.append({Severity::Warning, file, encoding.nulLine,
                          QStringLiteral("a NUL byte: the book shows nothing of the page after it"),
                          QStringLiteral("nul")});

        // Copied so the parser's problems can be given this page's file name.
        PageFindings scan = read.scan;
        for (Problem& p : scan.problems) {
            p.file = file;
            found.append(p);
        }
        for (const PageFindings::Link& link : scan.links) {
            if (link.target.kind != LinkTarget::Kind::Page)
                continue;
            const int target = pageNamed(link.target.pageName);
            // Only links to pages that exist enter the link graph that checkReach walks.
            if (target)
                m_links[number].insert(target);
            switch (link.source) {
            case PageFindings::Link::Source::Anchor:
                // An anchor to an existing page is fine; a missing target gets a cause-specific
                // text and code.
                if (!target)
                    found.append({Severity::Warning, file, link.line, linkProblem(link), linkCode(link)});
                break;
            case PageFindings::Link::Source::Frame:
                // Frames warn even when the target exists, since the book never shows a page in a
                // frame.
                found.append({Severity::Warning, file, link.line, frameProblem(link, target),
                              QStringLiteral("frame")});
                break;
            case PageFindings::Link::Source::Refresh:
                if (!target)
                    found.append({Severity::Warning, file, link.line,
                                  QStringLiteral("<meta http-equiv=\"refresh\">: after %1 s the book goes to "
                                                 "\"%2\", a page the edition does not have (the reader gets "
                                                 "\"Resource %3 not found\")")
                                      .arg(link.delaySeconds)
                                      .arg(link.href, link.target.pageName),
                                  QStringLiteral("dead-link")});
                break;
            }
        }
        for (const PageFindings::PictureAddress& address : scan.pictures) {
            // Only addresses the page actually shows count, stored upper-case to match the picture
            // keys.
            if (address.showsPicture)
                m_shows[number].insert(address.name.toUpper());
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const Problem& a, const Problem& b) { return a.line < b.line; });
        for (const Problem& p : found) {
            if (!scan.accepted.contains(p.code) && !m_acceptedEverywhere.contains(p.code))
                m_out.append(p);
        }
        // Stored after filtering so later findings on this file made through add, such as
        // unreached, honour the same comments.
        m_acceptedIn[file] = scan.accepted;
    }

    QString linkCode(const PageFindings::Link& link) const
    {
        if (link.madePictureAddress)
            return QStringLiteral("link-made-picture");
        // Follows linkProblem's order, so the code agrees with the text.
        return hasPicture(link.target.pageName) ? QStringLiteral("picture-link")
                                                : QStringLiteral("dead-link");
    }

    QString frameProblem(const PageFindings::Link& link, int target) const
    {
        const QString shown = QStringLiteral("<%1 src=\"%2\">").arg(link.tag, link.href);
        if (!target)
            return QStringLiteral("%1: the book shows no page in a frame, it opens the frame's page in place "
                                  "of this one, and \"%2\" is a page the edition does not have (the reader "
                                  "gets \"Resource %2 not found\" on opening this page)")
                .arg(shown, link.target.pageName);
        return QStringLiteral("%1: the book shows no page in a frame: on opening this page the reader gets "
                              "p%2 in its place")
            .arg(shown)
            .arg(target);
    }

    void checkPictures()
    {
        for (auto it = m_folder.pictures.cbegin(); it != m_folder.pictures.cend(); ++it) {
            QFile file(it.value().filePath());
            // The 1024-byte head serves the format detection and, for a JPEG, the start of the
            // whole-file parse.
            const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(1024) : QByteArray();
            const pagerules::PictureFormat format = pagerules::pictureFormat(head);
            // Unknown formats warn. A JPEG is then tested for its end: the cheap tail look first,
            // and the full parse, which reads the rest of the file, only when no end marker sits
            // in the last 64 bytes.
            if (format == pagerules::PictureFormat::None) {
                add(Severity::Warning, it.value().fileName(), 0,
                    QStringLiteral("not a picture the page engine draws (JPEG, PNG, GIF, WebP, BMP, ICO or "
                                   "SVG): the book shows none for it"),
                    QStringLiteral("not-a-picture"));
            } else if (format == pagerules::PictureFormat::Jpeg && !jpegEnds(file) &&
                       !jpegIsWhole(head + file.readAll())) {
                add(Severity::Warning, it.value().fileName(), 0,
                    QStringLiteral("the JPEG is cut short (%1 bytes, no end): the book shows its upper part "
                                   "only, the rest grey")
                        .arg(file.size()),
                    QStringLiteral("picture-cut-short"));
            }
        }
    }

    // The files the shell opens itself, when the settings switch them on.
    void checkStorageFiles()
    {
        // A stream the folder lacks yields an empty QFileInfo, whose exists() is false, so each
        // check below skips it.
        auto present = [this](const QString& stream) { return m_folder.storageFiles.value(stream); };
        const bool media = m_settings.readFlag(u"Ebook", u"Media");
        const QString kind = m_settings.readString(u"Ebook", u"KindMedia", QStringLiteral("1"));
        if (const QFileInfo photo = present(edition::PhotoStream);
            m_settings.readFlag(u"Info", u"Photo") && photo.exists()) {
            QString why;
            // The loader's reason is passed on in the warning.
            if (platform::loadJpegFile(photo.filePath(), &why).isNull())
                add(Severity::Warning, photo.fileName(), 0,
                    QStringLiteral("the author window cannot show it: %1").arg(why));
        }
        if (const QFileInfo audio = present(edition::AudioStream);
            media && kind == u"Audio" && audio.exists()) {
            try {
                // Only whether the probe throws matters; the length itself is not kept.
                platform::mp3LengthMs(audio.filePath());
            } catch (const Error&) {
                // The probe's reason is worded for readers; authors get it in the builder's words.
                add(Severity::Error, audio.fileName(), 0,
                    QStringLiteral("the greeting cannot play it: it holds no MP3 audio the book can read "
                                   "(the reader gets a message instead of the greeting)"));
            }
        }
        for (const QString& stream : edition::StorageStreams) {
            const QFileInfo attachment = present(stream);
            // Every attachment stream is measured, switched on or not; above 20 MiB (20971520
            // bytes) it warns.
            if (attachment.exists() && attachment.size() > LargeAttachmentBytes)
                add(Severity::Warning, attachment.fileName(), 0,
                    QStringLiteral("%1: every copy of the book grows by as much, and the book writes it out "
                                   "into its working folder at every start (above %2, an attachment is "
                                   "worth sending apart from the book)")
                        .arg(megabytes(attachment.size()), megabytes(LargeAttachmentBytes)),
                    QStringLiteral("large-attachment"));
        }
        if (const QFileInfo video = present(edition::VideoStream);
            media && kind == u"Video" && video.exists()) {
            QFile file(video.filePath());
            const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(3) : QByteArray();
            // Only the three-byte signature is read: FWS, CWS and ZWS mark an uncompressed, a
            // zlib-compressed and an LZMA-compressed Flash movie.
            if (head != "FWS" && head != "CWS" && head != "ZWS")
                add(Severity::Warning, video.fileName(), 0,
                    QStringLiteral("not a Flash movie: the greeting cannot play it"));
        }
    }

    // A new reader starts on the first page; what no chain of links leads to from there, no reader sees.
    void checkReach()
    {
        if (!hasPage(1))
            return;
        // Breadth-first walk from page 1 over the links checkPage recorded; each page enters the
        // queue once.
        QSet<int> reached{1};
        QList<int> queue{1};
        while (!queue.isEmpty()) {
            const int page = queue.takeFirst();
            for (const int next : m_links.value(page)) {
                if (!reached.contains(next)) {
                    reached.insert(next);
                    queue.append(next);
                }
            }
        }
        QSet<QString> shown;
        for (auto it = m_folder.pages.cbegin(); it != m_folder.pages.cend(); ++it) {
            // Only pictures on reached pages count as shown.
            if (reached.contains(it.key()))
                shown.unite(m_shows.value(it.key()));
            else
                add(Severity::Warning, it.value().fileName(), 0,
                    QStringLiteral("no link leads here from the start page %1").arg(edition::FirstPageFile),
                    QStringLiteral("unreached"));
        }
        for (auto it = m_folder.pictures.cbegin(); it != m_folder.pictures.cend(); ++it) {
            // Both sides are upper-case folder keys, so letter case in a page's address does not
            // matter.
            if (!shown.contains(it.key()))
                add(Severity::Warning, it.value().fileName(), 0,
                    QStringLiteral("no page reached from the start page shows it"),
                    QStringLiteral("unshown"));
        }
    }

    const EditionFolder& m_folder;
    QList<Problem>& m_out;
    // Left default-constructed when the edition has no settings file; checkStorageFiles reads it
    // either way.
    ProfileReader m_settings;
    QHash<int, QSet<int>> m_links;            // page -> pages its links lead to
    QHash<int, QSet<QString>> m_shows;        // page -> pictures it shows, as folder keys
    QStringList m_acceptedEverywhere;         // from the settings file
    QHash<QString, QStringList> m_acceptedIn; // page file -> codes its comments accept
};

} // namespace

QList<Problem> EditionChecker::check() const
{
    QList<Problem> out;
    // Checks writes into out directly, and the temporary lives for this one call.
    Checks(m_folder, out).run();
    return out;
}

} // namespace kvq::builder
