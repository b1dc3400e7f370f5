#include "EditionChecker.h"

#include "TestEdition.h"
#include "core/package/Cp1251.h"
#include "core/platform/Error.h"
#include "core/settings/EditionSettings.h"
#include "core/settings/ProfileReader.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

using kvq::test::TestEdition;

TEST(EditionCheckerTest, TheTestEditionIsClean)
{
    EXPECT_EQ(TestEdition().check(), QStringList());
}

// One spoiled thing per row, and every line the checker prints for it.
struct CheckCase {
    const char* label;
    std::function<void(const TestEdition&)> spoil;
    QStringList expected;
};

void PrintTo(const CheckCase& row, std::ostream* os)
{
    *os << row.label;
}

class CheckerCases : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckerCases, PrintsExactlyTheseLines)
{
    const TestEdition edition;
    GetParam().spoil(edition);
    EXPECT_EQ(edition.check(), GetParam().expected);
}

const QString LinkMissing = QStringLiteral("p1.html:4: warning: link to \"%1\", a page the edition does not "
                                           "have (the reader gets \"Resource %2 not found\")");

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
                  {LinkMissing.arg("p9", "p9")}},
        CheckCase{"missing_page_in_single_quotes",
                  [](auto& e) { e.addToFirstPage(R"x(<area href='p12'>)x"); },
                  {LinkMissing.arg("p12", "p12")}},
        CheckCase{"page_with_its_extension",
                  [](auto& e) { e.addToFirstPage(R"x(<a href="p2.html">2</a>)x"); },
                  {LinkMissing.arg("p2.html", "p2.html") + "; a page is linked by its name alone: \"p2\""}},
        CheckCase{"place_in_another_page",
                  [](auto& e) { e.addToFirstPage(R"x(<a href="p2#top">2</a>)x"); },
                  {LinkMissing.arg("p2#top", "p2#top") +
                   "; a link can lead to another page, not to a place in it"}},
        CheckCase{"leading_zero_names_no_page",
                  [](auto& e) { e.addToFirstPage(R"x(<a href="p02">2</a>)x"); },
                  {LinkMissing.arg("p02", "p02")}},
        CheckCase{"command_written_as_a_link",
                  [](auto& e) {
                      e.addToFirstPage(
                          R"x(<a href="kvq_mult">приветствие</a> <a href="docs/kvq_word">word</a>)x");
                  },
                  {}},
        CheckCase{"command_in_capitals_is_a_page",
                  [](auto& e) { e.addToFirstPage(R"x(<a href="KVQ_Excel">таблица</a>)x"); },
                  {LinkMissing.arg("KVQ_Excel", "KVQ_Excel") +
                   "; a command is written in small letters: \"kvq_excel\""}},
        CheckCase{"other_scheme_is_taken_for_a_page",
                  [](auto& e) { e.addToFirstPage(R"x(<a href="tel:+70000000000">звонок</a>)x"); },
                  {LinkMissing.arg("tel:+70000000000", "tel:+70000000000")}},
        CheckCase{
            "link_to_a_picture_name_becomes_a_picture_address",
            [](auto& e) { e.addToFirstPage(R"x(<a href="im000">картинка</a>)x"); },
            {"p1.html:4: warning: link to \"im000\" is turned into a picture address, which the book then "
             "takes for a page it does not have"}},
        CheckCase{"link_to_a_picture_name_in_single_quotes",
                  [](auto& e) { e.addToFirstPage(R"x(<a href='im000'>картинка</a>)x"); },
                  {"p1.html:4: warning: link to \"im000\" opens the picture im000 as a page"}}),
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
             "write \"im000\""}},
        CheckCase{"picture_without_quotes",
                  [](auto& e) { e.addToFirstPage(R"x(<td background=im000>)x"); },
                  {"p1.html:4: warning: picture name im000 without quotes: the book shows no picture for it; "
                   "write \"im000\""}},
        CheckCase{
            "picture_in_css_url_without_quotes",
            [](auto& e) { e.addToFirstPage(R"x(<div style="background-image: url(im000)"></div>)x"); },
            {"p1.html:4: warning: picture name im000 without quotes in url(): the book shows no picture "
             "for it; write \"im000\""}},
        CheckCase{"picture_in_css_url_with_double_quotes",
                  [](auto& e) { e.addToFirstPage(R"x(<style>td { background: url("im000") }</style>)x"); },
                  {}},
        CheckCase{
            "picture_name_in_capitals", [](auto& e) { e.addToFirstPage(R"x(<img src="IM000">)x"); }, {}},
        CheckCase{"quoted_im_value_that_is_no_picture",
                  [](auto& e) { e.addToFirstPage(R"x(<p class="important">!</p>)x"); },
                  {"p1.html:4: warning: \"important\" begins with \"im\" and will be turned into a picture "
                   "address"}},
        CheckCase{"picture_the_edition_lacks",
                  [](auto& e) { e.addToFirstPage(R"x(<img src="im005">)x"); },
                  {"p1.html:4: warning: picture \"im005\" is not in the edition"}},
        CheckCase{
            "picture_with_its_extension",
            [](auto& e) { e.addToFirstPage(R"x(<img src="im000.jpg">)x"); },
            {"p1.html:4: warning: picture \"im000.jpg\" is not in the edition (a picture is named without "
             "extension: \"im000\")"}},
        CheckCase{
            "picture_word_inside_a_word",
            [](auto& e) { e.addToFirstPage("<p>Mainpicture</p>"); },
            {"p1.html:4: warning: the word \"mainpic\" in \"Mainpicture\" is turned into a picture address"}},
        CheckCase{"named_picture_the_edition_lacks",
                  [](auto& e) { e.addToFirstPage(R"x(<img src="navpic">)x"); },
                  {"p1.html:4: warning: picture \"navpic\" is not in the edition"}},
        CheckCase{"named_picture_present",
                  [](auto& e) {
                      e.addPicture("topfon.jpg");
                      e.addToFirstPage(R"x(<td background='topfon'>)x");
                  },
                  {}},
        CheckCase{
            "file_the_book_cannot_serve",
            [](auto& e) { e.addToFirstPage(R"x(<img src="photo.png">)x"); },
            {"p1.html:4: warning: \"photo.png\" is neither a picture of the edition nor a web address: the "
             "book has nothing to show for it"}},
        CheckCase{"web_picture",
                  [](auto& e) { e.addToFirstPage(R"x(<img src="https://example.org/a.png">)x"); },
                  {}},
        CheckCase{"picture_file_that_is_no_picture",
                  [](auto& e) { e.writeBytes("im000.jpg", "<html>not a picture</html>"); },
                  {"im000.jpg: warning: not a JPEG, GIF or PNG picture: the book shows none for it"}}),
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
             "is; write <KvqUser>"}},
        CheckCase{
            "placeholder_with_numeric_entities",
            [](auto& e) { e.addToFirstPage("<p>&#60;kvquser&#62;</p>"); },
            {"p1.html:4: warning: the reader's name placeholder written as \"&#60;kvquser&#62;\" stays as "
             "it is; write <KvqUser>"}},
        CheckCase{
            "page_in_utf8",
            [](auto& e) { e.writeBytes("p1.html", TestEdition::firstPage().toUtf8()); },
            {"p1.html:1: warning: the text is UTF-8, not Windows-1251: the book shows its letters garbled "
             "(convert it with: iconv -f utf-8 -t windows-1251)"}},
        CheckCase{"undefined_byte",
                  [](auto& e) {
                      e.writeBytes("p1.html", QByteArray("<html><body>\r\n<p>\x98</p>\r\n<a href=\"p2\">2</a>"
                                                         "<img src=\"im000\">\r\n</body></html>\r\n"));
                  },
                  {"p1.html:2: warning: byte 0x98 is not a Windows-1251 character"}},
        CheckCase{"nul_cuts_the_page",
                  [](auto& e) {
                      e.writeBytes("p1.html",
                                   QByteArray("<html><body>\r\n<a href=\"p2\">2</a><img src=\"im000\">"
                                              "\r\n<p>x</p>\0<a href=\"p9\">9</a>\r\n",
                                              72));
                  },
                  {"p1.html:3: warning: a NUL byte: the book shows nothing of the page after it"}}),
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
                      e.setKey("Style", "+1");
                      e.setKey("Images", "0x1");
                      e.setKey("Pages", "'$2'");
                  },
                  {}},
        CheckCase{"flag_that_is_no_number_reads_as_off", [](auto& e) { e.setKey("Media", "yes"); }, {}},
        CheckCase{"settings_in_utf8",
                  [](auto& e) {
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
        CheckCase{
            "greeting_that_does_not_play",
            [](auto& e) {
                e.setKey("Media", "1\r\nKindMedia=Audio\r\nMultText=Привет");
                e.writeBytes("Audiopr.mp3", QByteArray(4096, 'x'));
            },
            {"Audiopr.mp3: warning: the greeting cannot play it: it holds no MP3 audio the book can read"}},
        CheckCase{"photo_that_does_not_decode",
                  [](auto& e) {
                      e.setKey("Photo", "1");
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
                e.setKey("BrandLink", QString(), "advblock.ini");
                QFile out(e.filePath("advblock.ini"));
                out.open(QIODevice::Append);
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
                   "\"Resource p1 not found\")"}},
        CheckCase{
            "edition_id_that_is_no_identifier",
            [](auto& e) { e.writeText("edition.id", "Проба пера", false); },
            {"edition.id:1: error: edition.id holds \"Ïðîáà ïåðà\"; an edition id is 3 to 40 characters of "
             "a-z, 0-9 and -"}},
        CheckCase{
            "misnamed_files",
            [](auto& e) {
                e.writeText("p03.html", "<html></html>");
                e.addPicture("im1.jpg");
            },
            {"im1.jpg: warning: not packed: its name is none of an edition's files (p1.html, im000.jpg, ... "
             "see editions/README.md), or another file already is that part",
             "p03.html: warning: not packed: its name is none of an edition's files (p1.html, im000.jpg, "
             "... see editions/README.md), or another file already is that part"}},
        CheckCase{"page_no_link_reaches",
                  [](auto& e) { e.writeText("p3.html", "<html><body><a href=\"p1\">1</a></body></html>\n"); },
                  {"p3.html: warning: no link leads here from the start page p1.html"}},
        CheckCase{"page_reached_through_another",
                  [](auto& e) {
                      e.writeText("p2.html", "<html><body><a href=\"p3\">3</a></body></html>\n");
                      e.writeText("p3.html", "<html><body><img src=\"im001\"></body></html>\n");
                      e.addPicture("im001.jpg");
                  },
                  {}},
        CheckCase{"picture_no_reached_page_shows",
                  [](auto& e) {
                      e.addPicture("im001.jpg");
                      e.writeText("p3.html", "<html><body><img src=\"im001\"></body></html>\n");
                  },
                  {"p3.html: warning: no link leads here from the start page p1.html",
                   "im001.jpg: warning: no page reached from the start page shows it"}}),
    [](const auto& row) { return std::string(row.param.label); });

// Every key the book reads from the settings, set to a value that is no number: the checker calls it
// an error exactly where the book's own reading of the settings stops.
TEST(EditionCheckerTest, IntegerErrorsAreWhereTheBookStopsReading)
{
    const QStringList keys = {
        "Type/ProektType", "Ebook/Style",     "Ebook/Images",     "Ebook/Pages",
        "Ebook/Media",     "Ebook/KindMedia", "Ebook/MultText",   "Info/ProektName",
        "Info/Name",       "Info/Sait",       "Info/Email",       "Info/Tel",
        "Info/Photo",      "Addons/WordFile", "Addons/ExcelFile", "AdvertLinks/PartnerLink",
        "Browser/Link",    "Browser/Text"};
    for (const QString& key : keys) {
        const QString section = key.section(u'/', 0, 0);
        const QString name = key.section(u'/', 1);
        const QByteArray settings = QStringLiteral("[%1]\r\n%2=abc\r\n").arg(section, name).toLatin1();
        bool bookStops = false;
        try {
            kvq::EditionSettings read;
            kvq::readEditionSettings(kvq::ProfileReader::fromBytes(settings), read);
        } catch (const kvq::Error&) {
            bookStops = true;
        }
        const bool checkerErrs =
            kvq::builder::EditionChecker::IntegerKeys.contains(name) && section == u"Ebook";
        EXPECT_EQ(checkerErrs, bookStops) << key.toStdString();
    }
}

} // namespace
