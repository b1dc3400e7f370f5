/*
 * Tests the free functions of kvq::pagerules. resourceAddress and readResourceAddress must carry a
 * book path and name through percent encoding and back unchanged. readResourceAddress takes the
 * last segment as the name and rejects other schemes. desktopAddress lets only web and mail
 * addresses leave, stripping attachment parameters from mail. addressedBookPath cuts a path down
 * to the book's own folder, and resourceContentType picks a media type from a resource's leading
 * bytes.
 */
#include "core/viewer/PageRules.h"

#include <gtest/gtest.h>

namespace {

namespace pagerules = kvq::pagerules;

struct AddressCase {
    const char* label;
    const char* bookPath;
    const char* name;
    const char* address; // as written into pages and navigated to
};

class ResourceAddresses : public testing::TestWithParam<AddressCase> {};

// The address the shell navigates to and writes into pages is the one the res scheme reads back:
// whatever the book's path holds, the scheme finds this book and the name asked for.
TEST_P(ResourceAddresses, ReadBackAsWritten)
{
    const AddressCase& row = GetParam();
    const QString bookPath = QString::fromUtf8(row.bookPath);
    const QString name = QString::fromUtf8(row.name);

    // The built address is compared literally, then parsed as a QUrl and read back; the round trip
    // must return the same path and name.
    const QString address = pagerules::resourceAddress(bookPath, name);
    EXPECT_EQ(address, QString::fromUtf8(row.address));

    const std::optional<pagerules::ResourceRequest> request = pagerules::readResourceAddress(QUrl(address));
    ASSERT_TRUE(request.has_value()) << address.toStdString();
    EXPECT_EQ(request->bookPath, bookPath);
    EXPECT_EQ(request->name, name);
}

// Space, #, % and ? in the path are percent-encoded, so none starts a fragment or query or reads
// as an escape. Cyrillic goes in as UTF-8 escapes, and an empty book path leaves just the name
// after the scheme.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceAddresses,
    testing::Values(AddressCase{"plain", "/opt/b", "IM000", "res:///opt/b/IM000"},
                    AddressCase{"space", "/home/Petr/my book", "P7", "res:///home/Petr/my%20book/P7"},
                    AddressCase{"hash_percent_and_question_mark", "/home/my book#2/100%/why?", "P1",
                                "res:///home/my%20book%232/100%25/why%3F/P1"},
                    AddressCase{"cyrillic", "/media/usb/Книга", "im005",
                                "res:///media/usb/%D0%9A%D0%BD%D0%B8%D0%B3%D0%B0/im005"},
                    AddressCase{"book_in_the_root", "", "P1", "res:///P1"}),
    [](const auto& row) { return std::string(row.param.label); });

// read is whether readResourceAddress yields a request; bookPath and name are checked only when it
// does.
struct RequestCase {
    const char* label;
    const char* url;
    bool read;
    const char* bookPath;
    const char* name;
};

class ResourceRequests : public testing::TestWithParam<RequestCase> {};

// What the engine asks the res scheme for: a picture a page names with a query or an anchor is the
// picture; an address of another scheme is none of the book's.
TEST_P(ResourceRequests, NameTheLastSegment)
{
    const RequestCase& row = GetParam();
    const std::optional<pagerules::ResourceRequest> request =
        pagerules::readResourceAddress(QUrl(QString::fromUtf8(row.url)));
    ASSERT_EQ(request.has_value(), row.read);
    if (row.read) {
        EXPECT_EQ(request->bookPath, QString::fromUtf8(row.bookPath));
        EXPECT_EQ(request->name, QString::fromUtf8(row.name));
    }
}

// The last segment is the name, with query and anchor removed and escapes decoded, and the
// segments before it form the book path; any scheme but res yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceRequests,
    testing::Values(
        RequestCase{"query_and_anchor_dropped", "res:///b/im006.jpg?x=1#top", true, "/b", "im006.jpg"},
        RequestCase{"encoded_name_decoded", "res:///b/%D1%80%D0%B8%D1%81", true, "/b", "рис"},
        RequestCase{"document_scheme_is_not_a_resource", "kvqdoc://book/p5", false, "", ""},
        RequestCase{"web_address_is_not_a_resource", "http://example.org/b/im000", false, "", ""}),
    [](const auto& row) { return std::string(row.param.label); });

struct DesktopCase {
    const char* label;
    const char* url;
    const char* handed; // nullptr: nothing goes to the desktop
};

class DesktopAddresses : public testing::TestWithParam<DesktopCase> {};

// Only the addresses a reader expects leave the book for a desktop program, and a letter never
// takes a file of the reader's along.
TEST_P(DesktopAddresses, OnlyWebAndMailWithoutFiles)
{
    const DesktopCase& row = GetParam();
    // desktopAddress returns the address to hand on, possibly trimmed, or nothing when it must
    // stay inside.
    const std::optional<QUrl> handed = pagerules::desktopAddress(QUrl(QString::fromUtf8(row.url)));
    ASSERT_EQ(handed.has_value(), row.handed != nullptr);
    if (row.handed) {
        // Compared fully encoded, so a dropped parameter or a change of escaping shows as a text
        // difference.
        EXPECT_EQ(handed->toString(QUrl::FullyEncoded).toStdString(), std::string(row.handed));
    }
}

// Only http, https and mailto are handed on, matched exactly, so httpx fails and file, tel and
// javascript addresses stay back. From a mail address every attach or attachment parameter is
// dropped, whatever its case or escaping. The other parameters keep their order, and with none
// left the query goes too.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopAddresses,
    testing::Values(DesktopCase{"web", "https://example.org/a?b=1", "https://example.org/a?b=1"},
                    DesktopCase{"plain_web", "http://example.org/", "http://example.org/"},
                    DesktopCase{"mail", "mailto:author@example.org?subject=Hi",
                                "mailto:author@example.org?subject=Hi"},
                    DesktopCase{"mail_attachment_dropped",
                                "mailto:a@example.org?subject=x&attach=/home/r/.ssh/id_rsa&body=y",
                                "mailto:a@example.org?subject=x&body=y"},
                    DesktopCase{"mail_attachments_in_capitals_and_encoded",
                                "mailto:a@example.org?ATTACHMENT=f&%61ttach=g", "mailto:a@example.org"},
                    DesktopCase{"look_alike_scheme", "httpx://example.org/", nullptr},
                    DesktopCase{"file", "file:///etc/passwd", nullptr},
                    DesktopCase{"other_program", "tel:+70000000000", nullptr},
                    DesktopCase{"script", "javascript:alert(1)", nullptr}),
    [](const auto& row) { return std::string(row.param.label); });

struct BookPathCase {
    const char* label;
    const char* bookPath;
    const char* addressed;
};

class AddressedBookPaths : public testing::TestWithParam<BookPathCase> {};

// A page can read its pictures' addresses and send them anywhere: they name the book, not where
// the reader keeps it.
TEST_P(AddressedBookPaths, ShowNoFolder)
{
    const BookPathCase& row = GetParam();
    // The addressed path keeps only the book's own folder under a leading slash. The round trip
    // below checks that resourceAddress and readResourceAddress treat it like any other book path.
    const QString addressed = pagerules::addressedBookPath(QString::fromUtf8(row.bookPath));
    EXPECT_EQ(addressed.toStdString(), std::string(row.addressed));
    const auto request = pagerules::readResourceAddress(QUrl(pagerules::resourceAddress(addressed, "im001")));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->bookPath, addressed);
}

// A bare name gains the leading slash; spaces, # and Cyrillic stay unescaped here, since escaping
// happens when the address is built.
INSTANTIATE_TEST_SUITE_P(Cases, AddressedBookPaths,
                         testing::Values(BookPathCase{"home_folder", "/home/anna/Книги/Сад", "/Сад"},
                                         BookPathCase{"odd_name", "/home/anna/my book #2", "/my book #2"},
                                         BookPathCase{"bare_name", "book", "/book"}),
                         [](const auto& row) { return std::string(row.param.label); });

} // namespace

namespace {

struct ContentCase {
    const char* label;
    QByteArray bytes;
    const char* type;
};

// Lets gtest print a failing case by its label instead of dumping the QByteArray's bytes.
void PrintTo(const ContentCase& row, std::ostream* os)
{
    *os << row.label;
}

class ContentTypes : public testing::TestWithParam<ContentCase> {};

// A picture is served by what its bytes are, whatever its name says; anything else is a page.
TEST_P(ContentTypes, TakenFromTheBytes)
{
    EXPECT_EQ(kvq::pagerules::resourceContentType(GetParam().bytes), QByteArray(GetParam().type));
}

// Each picture type needs its whole signature, which reaches past the first bytes for WebP, BMP
// and icons. RIFF without WEBP, BM without a bitmap header, an empty icon directory and a two-byte
// JPEG start all fall back to text/html. So do empty input and XML whose root is not svg. SVG is
// still found after a byte-order mark, blanks, an XML declaration and comments.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentTypes,
    testing::Values(
        ContentCase{"jpeg", QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), "image/jpeg"},
        ContentCase{"png", QByteArray("\x89PNG\r\n\x1A\n\0\0", 10), "image/png"},
        ContentCase{"gif", "GIF89a\x01\0\x01\0", "image/gif"},
        ContentCase{"webp", QByteArray("RIFF\x1A\0\0\0WEBPVP8L", 16), "image/webp"},
        ContentCase{"bmp", QByteArray("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18), "image/bmp"},
        ContentCase{"icon", QByteArray("\0\0\1\0\1\0\x10\x10", 8), "image/x-icon"},
        ContentCase{"svg_with_declaration",
                    "<?xml version=\"1.0\"?>\n<!-- x -->\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
                    "image/svg+xml"},
        ContentCase{"svg_bare", "\xEF\xBB\xBF  <svg/>", "image/svg+xml"},
        ContentCase{"page", "<html><body>BM</body></html>", "text/html"},
        ContentCase{"xml_that_is_no_svg", "<?xml version=\"1.0\"?><html/>", "text/html"},
        ContentCase{"riff_that_is_no_webp", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16), "text/html"},
        ContentCase{"bm_without_a_bitmap_header", "BM and more text here", "text/html"},
        ContentCase{"empty_icon_directory", QByteArray("\0\0\1\0\0\0", 6), "text/html"},
        ContentCase{"short_jpeg_start", "\xFF\xD8", "text/html"},
        ContentCase{"empty", QByteArray(), "text/html"}),
    [](const auto& row) { return std::string(row.param.label); });

} // namespace
