/*
 * Checks the edition checker against a known-good test edition. Each parameterised row gets a new
 * TestEdition, spoils one thing through its helpers (adding markup to the first page, writing raw
 * bytes, setting a settings key, removing a file), and requires check() to return exactly the
 * listed lines in order, or none at all. Rows are grouped by links, pictures, page text, settings
 * and advert block, the folder as a whole, and how the page engine reads markup and pictures. A
 * final test compares the checker's list of integer keys with the book's own settings reader, key
 * by key.
 */
#include "EditionChecker.h"

#include "TestEdition.h"
#include "core/package/Cp1251.h"
#include "core/platform/Error.h"
#include "core/settings/EditionSettings.h"
#include "core/settings/ProfileReader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace {

using kvq::test::TestEdition;

// The unspoiled edition is the baseline of every row, so any line a row expects comes from its
// spoil alone.
TEST(EditionCheckerTest, TheTestEditionIsClean)
{
    EXPECT_EQ(TestEdition().check(), QStringList());
}

// One spoiled thing per row, and every line the checker prints for it.
struct CheckCase {
    // Becomes the gtest parameter name through the lambda given to each INSTANTIATE_TEST_SUITE_P,
    // so it must use only letters, digits and underscores and be unique within its suite.
    const char* label;
    // Takes the edition by const reference, so every helper a row calls on it must be a const
    // member of TestEdition that changes the files in the edition's folder.
    std::function<void(const TestEdition&)> spoil;
    // The exact lines in the order check() returns them; an empty list requires the spoiled
    // edition to pass clean.
    QStringList expected;
};

// Lets gtest name a failing row by its label instead of dumping the raw bytes of the std::function
// and the list.
void PrintTo(const CheckCase& row, std::ostream* os)
{
    *os << row.label;
}

class CheckerCases : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckerCases, PrintsExactlyTheseLines)
{
    // A new edition object for each row, so one row's spoil is not seen by the next.
    const TestEdition edition;
    GetParam().spoil(edition);
    EXPECT_EQ(edition.check(), GetParam().expected);
}

QString linkMissing(const QString& href, const QString& name, const QString& hint = {})
{
    // %3 sits right before " [dead-link]", so the default empty hint leaves the warning with no
    // trailing text.
    return QStringLiteral("p1.html:4: warning: link to \"%1\", a page the edition does not have (the reader "
                          "gets \"Resource %2 not found\")%3 [dead-link]")
        .arg(href, name, hint);
}

// Links as the book follows them: the view reports relative links after "about:blank", the rules let
// web and mail addresses through and look everything else up as a page.
INSTANTIATE_TEST_SUITE_P(
    Links, CheckerCases,
    testing::Values(
        CheckCase{"in_page_anchor_scrolls",
                  [](auto& e) { e.addToFirstPage(R"x(<a href="#bottom">вниз</a> <a name="bottom"></a>)x"); },
                  {}},
        CheckCase{"unquoted_and_single_quoted_links_work",
                  [](auto& e) {
                      // Unquoted, single-quoted, upper-case "P2" and "./p2" must all resolve to
                      // the existing page p2. The checker therefore has to read every quoting
                      // style, match page names regardless of case and drop a leading "./".
                      e.addToFirstPage(R"x(<a href=p2>2</a> <a href='P2'>2</a> <a href="./p2">2</a>)x");
                  },
                  {}},
        CheckCase{"web_and_mail_addresses_go_through",
                  [](auto& e) {
                      e.addToFirstPage(
                          R"x(<a href="https://example.org/" target="_blank">w</a> )x"
                          R"x(<a href="HTTP://EXAMPLE.ORG">W</a> <a href="mailto:a@example.org">m</a>)x");
                  },
                  {}},
        CheckCase{"script_address_stays",
                  [](auto& e) { e.addToFirstPage(R"x(<a href="javascript:history.back()">назад</a>)x"); },
                  {}},
        CheckCase{"missing_page",
                  [](auto& e) { e.addToFirstPage(R"x(<a href="p9">9</a>)x"); },
                  {linkMissing("p9", "p9")}},
        CheckCase{"missing_page_in_single_quotes",
                  [](auto& e) { e.addToFirstPage(R"x(<area href='p12'>)x"); },
                  {linkMissing("p12", "p12")}},
        CheckCase{"page_with_its_extension",
                  [](auto& e) { e.addToFirstPage(R"x(<a href="p2.html">2</a>)x"); },
                  {linkMissing("p2.html", "p2.html", "; a page is linked by its name alone: \"p2\"")}},
        CheckCase{
            "place_in_another_page",
            [](auto& e) { e.addToFirstPage(R"x(<a href="p2#top">2</a>)x"); },
            {linkMissing("p2#top", "p2#top", "; a link can lead to another page, not to a place in it")}},
        CheckCase{"leading_zero_names_no_page",
                  [](auto& e) { e.addToFirstPage(R"x(<a href="p02">2</a>)x"); },
                  {linkMissing("p02", "p02")}},
        CheckCase{"command_written_as_a_link",
                  [](auto& e) {
                      // Lower-case kvq_ names count as commands even behind a folder prefix such
                      // as "docs/", so neither link is reported. The next row shows that the same
                      // kind of name in capitals is taken for a page.
                      e.addToFirstPage(
                          R"x(<a href="kvq_mult">приветствие</a> <a href="docs/kvq_word">word</a>)x");
                  },
                  {}},
        CheckCase{"command_in_capitals_is_a_page",
                  [](auto& e) { e.addToFirstPage(R"x(<a href="KVQ_Excel">таблица</a>)x"); },
                  {linkMissing("KVQ_Excel", "KVQ_Excel",
                               "; a command is written in small letters: \"kvq_excel\"")}},
        CheckCase{"other_scheme_is_taken_for_a_page",
                  [](auto& e) { e.addToFirstPage(R"x(<a href="tel:+70000000000">звонок</a>)x"); },
                  {linkMissing("tel:+70000000000", "tel:+70000000000")}},
        CheckCase{
            "link_to_a_picture_name_becomes_a_picture_address",
            [](auto& e) { e.addToFirstPage(R"x(<a href="im000">картинка</a>)x"); },
            {"p1.html:4: warning: link to \"im000\" is turned into a picture address, which the book then "
             "takes for a page it does not have [link-made-picture]"}},
        CheckCase{
            "link_to_a_picture_name_in_single_quotes",
            [](auto& e) { e.addToFirstPage(R"x(<a href='im000'>картинка</a>)x"); },
            {"p1.html:4: warning: link to \"im000\" opens the picture im000 as a page [picture-link]"}}),
    [](const auto& row) { return std::string(row.param.label); });

// Pictures as the book rewrites them: only a double quote followed by "im" and the four picture words
// become picture addresses.
INSTANTIATE_TEST_SUITE_P(
    Pictures, CheckerCases,
    testing::Values(
        CheckCase{
            "picture_in_single_quotes",
            [](auto& e) { e.addToFirstPage(R"x(<img src='im000'>)x"); },
            {"p1.html:4: warning: picture name 'im000' in single quotes: the book shows no picture for it; "
             "write \"im000\" [picture-quotes]"}},
        CheckCase{
            "picture_without_quotes",
            [](auto& e) { e.addToFirstPage(R"x(<table><tr><td background=im000></td></tr></table>)x"); },
            {"p1.html:4: warning: picture name im000 without quotes: the book shows no picture for it; "
             "write \"im000\" [picture-quotes]"}},
        CheckCase{
            "picture_in_css_url_without_quotes",
            [](auto& e) { e.addToFirstPage(R"x(<div style="background-image: url(im000)"></div>)x"); },
            {"p1.html:4: warning: picture name im000 without quotes in url(): the book shows no picture "
             "for it; write \"im000\" [picture-quotes]"}},
        CheckCase{"picture_in_css_url_with_double_quotes",
                  [](auto& e) { e.addToFirstPage(R"x(<style>td { background: url("im000") }</style>)x"); },
                  {}},
        CheckCase{
            "picture_name_in_capitals", [](auto& e) { e.addToFirstPage(R"x(<img src="IM000">)x"); }, {}},
        CheckCase{"quoted_im_value_that_is_no_picture",
                  [](auto& e) { e.addToFirstPage(R"x(<p class="important">!</p>)x"); },
                  {"p1.html:4: warning: \"important\" begins with \"im\" and will be turned into a picture "
                   "address [im-value]"}},
        CheckCase{"picture_the_edition_lacks",
                  [](auto& e) { e.addToFirstPage(R"x(<img src="im005">)x"); },
                  {"p1.html:4: warning: picture \"im005\" is not in the edition [missing-picture]"}},
        CheckCase{
            "picture_with_its_extension",
            [](auto& e) { e.addToFirstPage(R"x(<img src="im000.jpg">)x"); },
            {"p1.html:4: warning: picture \"im000.jpg\" is not in the edition (a picture is named without "
             "extension: \"im000\") [missing-picture]"}},
        CheckCase{"picture_word_inside_a_word",
                  [](auto& e) { e.addToFirstPage("<p>Mainpicture</p>"); },
                  {"p1.html:4: warning: the word \"mainpic\" in \"Mainpicture\" is turned into a picture "
                   "address [picture-word]"}},
        CheckCase{"named_picture_the_edition_lacks",
                  [](auto& e) { e.addToFirstPage(R"x(<img src="navpic">)x"); },
                  {"p1.html:4: warning: picture \"navpic\" is not in the edition [missing-picture]"}},
        CheckCase{"named_picture_present",
                  [](auto& e) {
                      // A named picture referenced without its extension and in single quotes
                      // raises no warning, unlike im000 in single quotes above. The quoting rule
                      // therefore concerns only the im names.
                      e.addPicture("topfon.jpg");
                      e.addToFirstPage(R"x(<td background='topfon'>)x");
                  },
                  {}},
        CheckCase{
            "file_the_book_cannot_serve",
            [](auto& e) { e.addToFirstPage(R"x(<img src="photo.png">)x"); },
            {"p1.html:4: warning: \"photo.png\" is neither a picture of the edition nor a web address: the "
             "book has nothing to show for it [nothing-to-show]"}},
        CheckCase{"web_picture",
                  [](auto& e) { e.addToFirstPage(R"x(<img src="https://example.org/a.png">)x"); },
                  {}},
        CheckCase{"picture_file_that_is_no_picture",
                  [](auto& e) { e.writeBytes("im000.jpg", "<html>not a picture</html>"); },
                  {"im000.jpg: warning: not a picture the page engine draws (JPEG, PNG, GIF, WebP, BMP, ICO "
                   "or SVG): the "
                   "book shows none for it [not-a-picture]"}}),
    [](const auto& row) { return std::string(row.param.label); });

// The page's text as the book decodes it.
INSTANTIATE_TEST_SUITE_P(
    PageText, CheckerCases,
    testing::Values(
        CheckCase{
            "lf_line_ends", [](auto& e) { e.writeText("p1.html", TestEdition::firstPage(), false); }, {}},
        CheckCase{"placeholder_in_capitals", [](auto& e) { e.addToFirstPage("<p><KVQUSER></p>"); }, {}},
        CheckCase{
            "placeholder_written_with_entities",
            [](auto& e) { e.addToFirstPage("<p>Привет, &lt;KvqUser&gt;!</p>"); },
            {"p1.html:4: warning: the reader's name placeholder written as \"&lt;KvqUser&gt;\" stays as it "
             "is; write <KvqUser> [placeholder-entities]"}},
        CheckCase{
            "placeholder_with_numeric_entities",
            [](auto& e) { e.addToFirstPage("<p>&#60;kvquser&#62;</p>"); },
            {"p1.html:4: warning: the reader's name placeholder written as \"&#60;kvquser&#62;\" stays as "
             "it is; write <KvqUser> [placeholder-entities]"}},
        CheckCase{
            "page_in_utf8",
            [](auto& e) { e.writeBytes("p1.html", TestEdition::firstPage().toUtf8()); },
            {"p1.html:1: warning: the text is UTF-8, not Windows-1251: the book shows its letters garbled "
             "(convert it with: iconv -f utf-8 -t windows-1251) [utf8]"}},
        CheckCase{"undefined_byte",
                  [](auto& e) {
                      e.writeBytes("p1.html", QByteArray("<html><body>\r\n<p>\x98</p>\r\n<a href=\"p2\">2</a>"
                                                         "<img src=\"im000\">\r\n</body></html>\r\n"));
                  },
                  {"p1.html:2: warning: byte 0x98 is not a Windows-1251 character [byte-0x98]"}},
        CheckCase{"nul_cuts_the_page",
                  [](auto& e) {
                      e.writeBytes("p1.html",
                                   QByteArray("<html><body>\r\n<a href=\"p2\">2</a><img src=\"im000\">"
                                              "\r\n<p>x</p>\0<a href=\"p9\">9</a>\r\n",
                                              72));
                  },
                  {"p1.html:3: warning: a NUL byte: the book shows nothing of the page after it [nul]"}}),
    [](const auto& row) { return std::string(row.param.label); });

// The settings file and the advert block as the book reads them at start.
INSTANTIATE_TEST_SUITE_P(
    Settings, CheckerCases,
    testing::Values(
        CheckCase{"no_settings_file",
                  [](auto& e) { e.remove("settings.ini"); },
                  {"settings.ini: error: the edition has no settings file: the book stops at start"}},
        CheckCase{
            "style_not_a_number",
            [](auto& e) { e.setKey("Style", "abc"); },
            {"settings.ini:5: error: Style=abc is not a whole number: the book stops reading its settings "
             "there with \"'abc' is not a valid integer value\""}},
        CheckCase{
            "images_and_pages_not_numbers",
            [](auto& e) {
                e.setKey("Images", "29 pictures");
                e.setKey("Pages", "0x");
            },
            {"settings.ini:6: error: Images=29 pictures is not a whole number: the book stops reading its "
             "settings there with \"'29 pictures' is not a valid integer value\"",
             "settings.ini:7: error: Pages=0x is not a whole number: the book stops reading its settings "
             "there with \"'0x' is not a valid integer value\""}},
        CheckCase{"integers_in_every_form_the_book_reads",
                  [](auto& e) {
                      // A sign prefix, a hex prefix and a quoted dollar-prefixed value must all
                      // pass as whole numbers, the forms this row's name says the book reads.
                      e.setKey("Style", "+1");
                      e.setKey("Images", "0x1");
                      e.setKey("Pages", "'$2'");
                  },
                  {}},
        CheckCase{"flag_that_is_no_number_reads_as_off", [](auto& e) { e.setKey("Media", "yes"); }, {}},
        CheckCase{"settings_in_utf8",
                  [](auto& e) {
                      // Reads the current settings so they can be written back in UTF-8: decoded
                      // from Windows-1251 with cp1251::decode, then re-encoded with toUtf8.
                      QFile in(e.filePath("settings.ini"));
                      in.open(QIODevice::ReadOnly);
                      e.writeBytes("settings.ini", kvq::cp1251::decode(in.readAll()).toUtf8());
                  },
                  {"settings.ini:11: error: the text is UTF-8, not Windows-1251: the book shows its letters "
                   "garbled (convert it with: iconv -f utf-8 -t windows-1251)"}},
        CheckCase{"settings_with_undefined_byte",
                  [](auto& e) { e.setKey("Tel", QString(QChar(0x98))); },
                  {"settings.ini:15: error: byte 0x98 is not a Windows-1251 character"}},
        CheckCase{"missing_title",
                  [](auto& e) { e.setKey("ProektName", QString()); },
                  {"settings.ini: warning: no key ProektName in [Info]: the book shows \"1\" in its place"}},
        CheckCase{"photo_announced_but_missing",
                  [](auto& e) { e.setKey("Photo", "1"); },
                  {"settings.ini:16: warning: Photo is on but the edition has no author.jpg"}},
        CheckCase{"attachment_present_but_off",
                  [](auto& e) { e.writeBytes("Word.doc", "doc"); },
                  {"settings.ini:19: warning: the edition has Word.doc but the settings do not switch it on "
                   "(WordFile=1): the book never shows it"}},
        CheckCase{
            "greeting_present_but_off",
            [](auto& e) { e.writeBytes("Audiopr.mp3", "mp3"); },
            {"settings.ini:8: warning: the edition has Audiopr.mp3 but the settings do not switch it on "
             "(Media=1 with KindMedia=Audio): the book never shows it"}},
        CheckCase{"greeting_on_but_missing",
                  [](auto& e) { e.setKey("Media", "1\r\nKindMedia=Audio\r\nMultText=Привет"); },
                  {"settings.ini:8: warning: Media is on but the edition has no Audiopr.mp3"}},
        CheckCase{"greeting_of_no_known_kind",
                  [](auto& e) { e.setKey("Media", "1\r\nKindMedia=audio\r\nMultText=Привет"); },
                  {"settings.ini:9: warning: Media is on but KindMedia is \"audio\", neither \"Audio\" nor "
                   "\"Video\": the book has no greeting to play"}},
        CheckCase{"greeting_that_does_not_play",
                  [](auto& e) {
                      // Embedding CRLFs in the value makes setKey write three lines: Media,
                      // KindMedia and MultText.
                      e.setKey("Media", "1\r\nKindMedia=Audio\r\nMultText=Привет");
                      // The 4096 filler bytes make an Audiopr.mp3 that exists but plays nothing.
                      // The error is therefore about playing, not the missing-file warning of
                      // greeting_on_but_missing.
                      e.writeBytes("Audiopr.mp3", QByteArray(4096, 'x'));
                  },
                  {"Audiopr.mp3: error: the greeting cannot play it: it holds no MP3 audio the book can read "
                   "(the reader "
                   "gets a message instead of the greeting)"}},
        CheckCase{"photo_that_does_not_decode",
                  [](auto& e) {
                      e.setKey("Photo", "1");
                      // The expected warning repeats the picture decoder's own message word for
                      // word, so it depends on exactly these bytes.
                      e.writeBytes("author.jpg", "\xFF\xD8\xFF broken");
                  },
                  {"author.jpg: warning: the author window cannot show it: Unsupported marker type 0x20"}},
        CheckCase{"site_without_scheme",
                  [](auto& e) { e.setKey("Sait", "www.example.org"); },
                  {"settings.ini:13: warning: Sait=www.example.org is not a whole address (https://...): the "
                   "desktop cannot open it"}},
        CheckCase{"web_button_to_a_page", [](auto& e) { e.setKey("Link", "p2"); }, {}},
        CheckCase{"web_button_to_a_command", [](auto& e) { e.setKey("Link", "kvq_word"); }, {}},
        CheckCase{
            "web_button_to_no_page",
            [](auto& e) { e.setKey("Link", "www.example.org"); },
            {"settings.ini:26: warning: Link=www.example.org: the web button looks for a page "
             "\"www.example.org\" the edition does not have (the reader gets \"Resource www.example.org "
             "not found\")"}},
        CheckCase{"no_advert_block",
                  [](auto& e) { e.remove("advblock.ini"); },
                  {"advblock.ini: error: the edition has no advert block: the book stops its start with "
                   "\"Resource ADVBLOCK not found\" and opens no attachment"}},
        CheckCase{"advert_in_utf8",
                  [](auto& e) { e.writeBytes("advblock.ini", "[Rebrand]\r\nZagolovok=Книги\r\n"); },
                  {"advblock.ini: warning: no key String1 in [Rebrand]: the book shows \"1\" in its place",
                   "advblock.ini: warning: no key String2 in [Rebrand]: the book shows \"1\" in its place",
                   "advblock.ini: warning: no key TextLink in [Rebrand]: the book shows \"1\" in its place",
                   "advblock.ini: warning: no key BrandLink in [Rebrand]: the book shows \"1\" in its place",
                   "advblock.ini:2: error: the text is UTF-8, not Windows-1251: the book shows its letters "
                   "garbled (convert it with: iconv -f utf-8 -t windows-1251)"}},
        CheckCase{
            "advert_key_in_a_repeated_section",
            [](auto& e) {
                // An empty value leaves the key counted as missing, as with ProektName in
                // missing_title.
                e.setKey("BrandLink", QString(), "advblock.ini");
                QFile out(e.filePath("advblock.ini"));
                out.open(QIODevice::Append);
                // Appends a second [Rebrand] that does set BrandLink. The warning still comes, so
                // the checker takes the key from the first [Rebrand] section only.
                out.write("[Rebrand]\r\nBrandLink=https://example.org/\r\n");
            },
            {"advblock.ini: warning: no key BrandLink in [Rebrand]: the book shows \"1\" in its place"}}),
    [](const auto& row) { return std::string(row.param.label); });

// The folder as a whole, and what a reader starting on the first page can reach.
INSTANTIATE_TEST_SUITE_P(
    Folder, CheckerCases,
    testing::Values(
        CheckCase{"no_first_page",
                  [](auto& e) { e.remove("p1.html"); },
                  {"p1.html: error: the edition has no first page: the book opens on it",
                   "p2.html:4: warning: link to \"p1\", a page the edition does not have (the reader gets "
                   "\"Resource p1 not found\") [dead-link]"}},
        CheckCase{
            "edition_id_that_is_no_identifier",
            [](auto& e) { e.writeText("edition.id", "Проба пера", false); },
            {"edition.id:1: error: edition.id holds \"Ïðîáà ïåðà\"; an edition id is 3 to 40 characters of "
             "a-z, 0-9 and -"}},
        CheckCase{
            "misnamed_files",
            [](auto& e) {
                // p03.html and im1.jpg match no edition file name, so neither is packed. The
                // expected list has im1.jpg reported before p03.html.
                e.writeText("p03.html", "<html></html>");
                e.addPicture("im1.jpg");
            },
            {"im1.jpg: warning: not packed: its name is none of an edition's files (p1.html, im000.jpg, ... "
             "see editions/README.md), or another file already is that part",
             "p03.html: warning: not packed: its name is none of an edition's files (p1.html, im000.jpg, "
             "... see editions/README.md), or another file already is that part"}},
        CheckCase{"page_no_link_reaches",
                  [](auto& e) { e.writeText("p3.html", "<html><body><a href=\"p1\">1</a></body></html>\n"); },
                  {"p3.html: warning: no link leads here from the start page p1.html [unreached]"}},
        CheckCase{"page_reached_through_another",
                  [](auto& e) {
                      // p3 is reached only through p2, and im001 only through p3, so both
                      // reachability and the shown-picture rule must follow links across pages,
                      // not just from p1.
                      e.writeText("p2.html", "<html><body><a href=\"p3\">3</a></body></html>\n");
                      e.writeText("p3.html", "<html><body><img src=\"im001\"></body></html>\n");
                      e.addPicture("im001.jpg");
                  },
                  {}},
        CheckCase{"picture_no_reached_page_shows",
                  [](auto& e) {
                      // The same picture and p3 as the row above, but p2 no longer links to p3. p3
                      // is unreached, so im001 counts as unshown even though p3 uses it, and both
                      // lines are reported in this order.
                      e.addPicture("im001.jpg");
                      e.writeText("p3.html", "<html><body><img src=\"im001\"></body></html>\n");
                  },
                  {"p3.html: warning: no link leads here from the start page p1.html [unreached]",
                   "im001.jpg: warning: no page reached from the start page shows it [unshown]"}}),
    [](const auto& row) { return std::string(row.param.label); });

// A picture file as the page engine draws it, whatever its name says.
QByteArray pictureBytes(const char* format)
{
    // A small solid image, saved through Qt in the given format into memory, so the bytes can
    // later be written under a .jpg name to show that the checker goes by the contents, not the
    // extension.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 1x1 lossless WebP: Qt here has no writer for it.
const QByteArray TinyWebp = QByteArray::fromBase64("UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA==");

// Encodes the first page to Windows-1251 and inserts extraLine right after "<body>\n", making it
// the page's next line. An empty extraLine gives the plain encoded page.
QByteArray firstPageBytes(const QByteArray& extraLine)
{
    // QByteArray::replace changes nothing if the page lacks "<body>\n" exactly, so extraLine would
    // then be silently left out.
    return kvq::cp1251::encode(TestEdition::firstPage()).replace("<body>\n", "<body>\n" + extraLine);
}

// What the engine makes of the page's markup and what it draws: a comment is no markup, a frame and a
// refresh navigate, a base moves every relative link, any picture format the engine knows is drawn.
INSTANTIATE_TEST_SUITE_P(
    AsTheEngineReads, CheckerCases,
    testing::Values(
        CheckCase{
            "link_in_a_comment_is_no_link",
            [](auto& e) { e.addToFirstPage(R"x(<!-- <a href="p9">старое</a> <img src='im000'> -->)x"); },
            {}},
        CheckCase{"frame_of_a_page_replaces_the_page",
                  [](auto& e) { e.addToFirstPage(R"x(<iframe src="p2"></iframe>)x"); },
                  {"p1.html:4: warning: <iframe src=\"p2\">: the book shows no page in a frame: on opening "
                   "this page the reader gets p2 in its place [frame]"}},
        CheckCase{"frame_of_a_missing_page",
                  [](auto& e) { e.addToFirstPage(R"x(<iframe src="p3"></iframe>)x"); },
                  {"p1.html:4: warning: <iframe src=\"p3\">: the book shows no page in a frame, it opens the "
                   "frame's page in place of this one, and \"p3\" is a page the edition does not have (the "
                   "reader gets \"Resource p3 not found\" on opening this page) [frame]"}},
        CheckCase{"refresh_to_a_missing_page",
                  [](auto& e) { e.addToFirstPage(R"x(<meta http-equiv=refresh content="2;url=p9">)x"); },
                  {"p1.html:4: warning: <meta http-equiv=\"refresh\">: after 2 s the book goes to \"p9\", a "
                   "page the edition does not have (the reader gets \"Resource p9 not found\") [dead-link]"}},
        CheckCase{"refresh_to_a_page_is_a_way_there",
                  [](auto& e) {
                      // A capital R, a space after the semicolon and URL='p3' must all parse. p3
                      // links back to p1, and the refresh alone is its way in, so it is neither
                      // dead nor unreached.
                      e.addToFirstPage(R"x(<meta http-equiv="Refresh" content="5; URL='p3'">)x");
                      e.writeText("p3.html", "<html><body><a href=\"p1\">1</a></body></html>\n");
                  },
                  {}},
        CheckCase{"base_sends_every_link_out",
                  [](auto& e) { e.addToFirstPage(R"x(<base href="https://example.org/book/">)x"); },
                  {"p1.html:4: warning: <base href=\"https://example.org/book/\">: every relative link of "
                   "this page leads out of the book, to https://example.org/book/ [base]",
                   "p2.html: warning: no link leads here from the start page p1.html [unreached]"}},
        CheckCase{"webp_bmp_icon_and_svg_named_jpg_are_drawn",
                  [](auto& e) {
                      // WebP, BMP and ICO bytes under .jpg names and SVG under .gif must all count
                      // as drawable. im000 is already shown by the first page, and im001 to im003
                      // are referenced below so that none is reported as unshown.
                      e.writeBytes("im000.jpg", TinyWebp);
                      e.writeBytes("im001.jpg", pictureBytes("BMP"));
                      e.writeBytes("im002.jpg", pictureBytes("ICO"));
                      e.writeBytes("im003.gif",
                                   "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                   "width=\"4\" height=\"4\"/>\n");
                      e.addToFirstPage(R"x(<img src="im001"><img src="im002"><img src="im003">)x");
                  },
                  {}},
        CheckCase{
            "jpeg_cut_short",
            [](auto& e) {
                // Keeps only the first 600 bytes of the edition's real im000.jpg. The same 600
                // appears in the expected warning, so both must change together.
                QFile whole(e.filePath("im000.jpg"));
                whole.open(QIODevice::ReadOnly);
                e.writeBytes("im000.jpg", whole.read(600));
            },
            {"im000.jpg: warning: the JPEG is cut short (600 bytes, no end): the book shows its upper part "
             "only, the rest grey [picture-cut-short]"}},
        CheckCase{"byte_order_mark_before_a_windows_1251_page",
                  [](auto& e) { e.writeBytes("p1.html", "\xEF\xBB\xBF" + firstPageBytes({})); },
                  {"p1.html:1: warning: the file begins with UTF-8's byte-order mark: the book shows it as "
                   "\"п»ї\" at the top of the page (save the page as Windows-1251 without it) "
                   "[byte-order-mark]"}},
        CheckCase{
            "utf8_line_in_a_windows_1251_page",
            [](auto& e) {
                e.writeBytes("p1.html",
                             firstPageBytes(QStringLiteral("<p>Вставка из письма</p>\r\n").toUtf8()));
            },
            {"p1.html:3: warning: UTF-8 text in a Windows-1251 page: the reader sees \"Р’СЃС‚Р°РІРєР° "
             "РёР· РїРё…\" there (the line was pasted from elsewhere; retype it or convert it) [utf8-line]"}},
        CheckCase{"finding_accepted_in_the_page",
                  [](auto& e) {
                      e.addToFirstPage("<!-- kavquill-build: accept frame --><iframe src=\"p2\"></iframe>\n"
                                       "<img src=\"im005\">");
                  },
                  {"p1.html:5: warning: picture \"im005\" is not in the edition [missing-picture]"}},
        CheckCase{"finding_accepted_in_the_settings",
                  [](auto& e) {
                      e.writeText("p3.html", "<html><body><a href=\"p1\">1</a></body></html>\n");
                      // The accept line is added as an ini comment after Style's value, so the
                      // unreached p3 goes unreported. Findings can thus be accepted from
                      // settings.ini as well as from a page.
                      e.setKey("Style", "1\r\n; kavquill-build: accept unreached");
                  },
                  {}},
        CheckCase{
            "large_attachment",
            [](auto& e) {
                // WordFile is switched on so that the attachment is not also reported as present
                // but off.
                e.setKey("WordFile", "1");
                QFile word(e.filePath("Word.doc"));
                word.open(QIODevice::WriteOnly);
                // 150 << 20 is 157,286,400 bytes, which the warning prints as 150.0 MB, so the
                // checker's MB is 2^20 bytes. resize gives the file that size without writing its
                // contents.
                word.resize(qint64(150) << 20);
            },
            {"Word.doc: warning: 150.0 MB: every copy of the book grows by as much, and the book writes it "
             "out into its working folder at every start (above 20.0 MB, an attachment is worth sending "
             "apart from the book) [large-attachment]"}},
        CheckCase{
            "wav_as_the_greeting",
            [](auto& e) {
                e.setKey("Media", "1\r\nKindMedia=Audio\r\nMultText=Привет");
                // The explicit length of 44 keeps the bytes past the literal's embedded NULs.
                QByteArray wav("RIFF\x24\x10\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0"
                               "\x02\0\x10\0data\0\x10\0\0",
                               44);
                // A WAV header plus 4096 zero bytes under the MP3 name: the greeting must reject
                // it like any other file that holds no MP3 audio.
                e.writeBytes("Audiopr.mp3", wav + QByteArray(4096, '\0'));
            },
            {"Audiopr.mp3: error: the greeting cannot play it: it holds no MP3 audio the book can read (the "
             "reader gets a message instead of the greeting)"}}),
    [](const auto& row) { return std::string(row.param.label); });

// Every key the book reads from the settings, set to a value that is no number: the checker calls it
// an error exactly where the book's own reading of the settings stops.
TEST(EditionCheckerTest, IntegerErrorsAreWhereTheBookStopsReading)
{
    // Section and key name pairs, split at the slash below. The list covers integer and text keys
    // across several sections.
    const QStringList keys = {
        "Type/ProektType", "Ebook/Style",     "Ebook/Images",     "Ebook/Pages",
        "Ebook/Media",     "Ebook/KindMedia", "Ebook/MultText",   "Info/ProektName",
        "Info/Name",       "Info/Sait",       "Info/Email",       "Info/Tel",
        "Info/Photo",      "Addons/WordFile", "Addons/ExcelFile", "AdvertLinks/PartnerLink",
        "Browser/Link",    "Browser/Text"};
    // For each key, writes a one-key settings file with the value abc, reads it with the book's
    // own reader and records whether it throws. For example, "Ebook/Style" gives
    // "[Ebook]\r\nStyle=abc\r\n".
    for (const QString& key : keys) {
        const QString section = key.section(u'/', 0, 0);
        const QString name = key.section(u'/', 1);
        // toLatin1 is enough because every section and key name here is plain ASCII.
        const QByteArray settings = QStringLiteral("[%1]\r\n%2=abc\r\n").arg(section, name).toLatin1();
        bool bookStops = false;
        try {
            kvq::EditionSettings read;
            kvq::readEditionSettings(kvq::ProfileReader::fromBytes(settings), read);
        } catch (const kvq::Error&) {
            bookStops = true;
        }
        // Only [Ebook] counts, so keys in other sections must not make the book's reader throw,
        // whatever IntegerKeys contains.
        const bool checkerErrs =
            kvq::builder::EditionChecker::IntegerKeys.contains(name) && section == u"Ebook";
        // The streamed key names the failing entry, since the loop runs as a single test.
        EXPECT_EQ(checkerErrs, bookStops) << key.toStdString();
    }
}

} // namespace
