/*
 * Checks PageRenderer::render, which turns a page's stored Windows-1251 bytes into Unicode text.
 * It fills in the reader-name placeholder, turns quoted picture names and named pictures into res
 * addresses under the book path, and cuts and ends lines as loadPageText does. The substitution
 * table encodes each UTF-8 page with cp1251::encode so the input has the stored form, then expects
 * the rewritten text plus the CR LF of its single line. RenderedLines reuses the shared page-text
 * cases, and the last tests cover output far larger than its input and names holding private-use
 * characters.
 */
#include "core/viewer/PageRenderer.h"

#include "core/package/Cp1251.h"
#include "support/PageTextCases.h"

#include <gtest/gtest.h>

namespace {

// One page with the name and book path it is rendered for; expected is the text without the
// trailing CR LF that the test appends.
struct SubstitutionCase {
    const char* label;
    const char* page; // UTF-8 here; stored as Windows-1251 in the book
    const char* readerName;
    const char* executablePath;
    const char* expected;
};

class Substitution : public testing::TestWithParam<SubstitutionCase> {};

// Goes the whole way a page goes: Windows-1251 bytes in, Unicode text out, with Russian names and
// with Latin ones that hold the rows' letters. The pages here have no line end of their own, so
// each comes out with the CR LF its one line gets.
TEST_P(Substitution, RewritesPageAsStored)
{
    const SubstitutionCase& row = GetParam();
    // Encoding first makes the input the bytes a book stores, so the decoding step inside render
    // is covered as well.
    const QByteArray stored = kvq::cp1251::encode(QString::fromUtf8(row.page));
    const kvq::PageRenderer renderer(QString::fromUtf8(row.readerName),
                                     QString::fromUtf8(row.executablePath));
    EXPECT_EQ(renderer.render(stored), QString::fromUtf8(row.expected) + QStringLiteral("\r\n"));
}

// The rows fix the order and reach of each rewrite. The placeholder matches in any case but not as
// entities. The name goes in with &, double quotes, < and > escaped and the single quote as &#39;,
// and is not searched for the placeholder again. Next, a double quote followed by im in any case
// gets the res address and a lower-case im. Then mainpic, navfonpic, topfon and navpic, anywhere
// and in any case, become lower-case addresses, and the overlap rows fix which word keeps shared
// letters. Each later rule sees what earlier ones wrote, the name included; the book path is
// percent-encoded and never rewritten.
INSTANTIATE_TEST_SUITE_P(
    Cases, Substitution,
    testing::Values(
        SubstitutionCase{"placeholder_as_written", "<p>Здравствуйте, <KvqUser>!</p>", "Мария", "/b",
                         "<p>Здравствуйте, Мария!</p>"},
        SubstitutionCase{"placeholder_in_capitals_and_mixed", "<KVQUSER> и <kvqUSER>", "Пётр", "/b",
                         "Пётр и Пётр"},
        SubstitutionCase{"placeholder_as_entities_stays", "&lt;KvqUser&gt; и &#60;KvqUser&#62;", "Пётр", "/b",
                         "&lt;KvqUser&gt; и &#60;KvqUser&#62;"},
        SubstitutionCase{"name_holding_placeholder_not_rescanned", "<b><KvqUser></b>", "<KvqUser>", "/b",
                         "<b>&lt;KvqUser&gt;</b>"},
        // The name goes in as text: whatever it holds, the page's markup stays the author's.
        SubstitutionCase{"name_markup_and_entity_as_text", "<p>Здравствуйте, <KvqUser>!</p>",
                         "Аня \"im\"<b>&amp;", "/b",
                         "<p>Здравствуйте, Аня &quot;im&quot;&lt;b&gt;&amp;amp;!</p>"},
        SubstitutionCase{"name_cannot_end_a_double_quoted_value", "<input value=\"<KvqUser>\">",
                         "x\" onclick=\"go()", "/b", "<input value=\"x&quot; onclick=&quot;go()\">"},
        SubstitutionCase{"name_cannot_end_a_single_quoted_value", "<a title='<KvqUser>'>", "O'Brien", "/b",
                         "<a title='O&#39;Brien'>"},
        SubstitutionCase{"name_cannot_close_the_title", "<title><KvqUser></title>", "</title><script>", "/b",
                         "<title>&lt;/title&gt;&lt;script&gt;</title>"},
        SubstitutionCase{
            "double_quoted_picture", "<img src=\"im006\"><td background=\"im105\">", "x", "/home/reader/book",
            "<img src=\"res:///home/reader/book/im006\"><td background=\"res:///home/reader/book/im105\">"},
        SubstitutionCase{"picture_in_capitals_written_lower", "<IMG SRC=\"IM006\">", "x", "/b",
                         "<IMG SRC=\"res:///b/im006\">"},
        SubstitutionCase{"single_quoted_and_unquoted_stay", "<img src='im006'><img src=im007>", "x", "/b",
                         "<img src='im006'><img src=im007>"},
        SubstitutionCase{"any_quoted_word_beginning_im", "<a title=\"Important\">\"im\"</a>", "x", "/b",
                         "<a title=\"res:///b/important\">\"res:///b/im\"</a>"},
        SubstitutionCase{"name_beginning_im_after_a_quote", "<input value=\"<KvqUser>\">", "Imran", "/b",
                         "<input value=\"res:///b/imran\">"},
        // The name's quote is a reference, so the page's "im" behind it makes no address.
        SubstitutionCase{"quote_in_name_then_im_in_page", "<p><KvqUser>image</p>", "Say \"", "/b",
                         "<p>Say &quot;image</p>"},
        SubstitutionCase{"empty_name_joins_quote_and_im", "<a title=\"<KvqUser>IMG\">", "", "/b",
                         "<a title=\"res:///b/imG\">"},
        SubstitutionCase{"one_letter_name_between_quote_and_m", "\"<KvqUser>m", "I", "/b", "\"res:///b/im"},
        SubstitutionCase{"quote_after_quote", "\"\"im\"", "x", "/b", "\"\"res:///b/im\""},
        SubstitutionCase{"name_holding_im_without_quote_stays", "<p><KvqUser></p>", "Tim \"Timmy\"", "/b",
                         "<p>Tim &quot;Timmy&quot;</p>"},
        SubstitutionCase{"named_pictures_in_any_case", "MainPic NAVFONPIC topfon NavPic", "x", "/b",
                         "res:///b/mainpic res:///b/navfonpic res:///b/topfon res:///b/navpic"},
        SubstitutionCase{"named_pictures_inside_longer_words", "bgmainpicture xnavpicx topfonts", "x", "/b",
                         "bgres:///b/mainpicture xres:///b/navpicx res:///b/topfonts"},
        SubstitutionCase{"navfonpic_alone", "<td style=\"x\">NavFonPic</td>", "x", "/b",
                         "<td style=\"x\">res:///b/navfonpic</td>"},
        SubstitutionCase{"picture_word_only_in_the_name", "<b><KvqUser></b>", "Mainpic", "/b",
                         "<b>res:///b/mainpic</b>"},
        SubstitutionCase{"later_rows_see_earlier_insertions", "\"imainpic\"", "x", "/b",
                         "\"res:///b/ires:///b/mainpic\""},
        SubstitutionCase{"name_holding_picture_word", "<p><KvqUser></p>", "topfon", "/b",
                         "<p>res:///b/topfon</p>"},
        SubstitutionCase{"path_with_space_hash_percent", "<img src=\"im000\">", "x", "/home/my book#2/100%",
                         "<img src=\"res:///home/my%20book%232/100%25/im000\">"},
        SubstitutionCase{"path_with_cyrillic", "<img src=\"im000\">", "x", "/home/Книга",
                         "<img src=\"res:///home/%D0%9A%D0%BD%D0%B8%D0%B3%D0%B0/im000\">"},
        SubstitutionCase{"path_holding_picture_words_untouched", "<img src=\"im000\"> navpic", "x",
                         "/srv/navpic/mainpic-topfon",
                         "<img src=\"res:///srv/navpic/mainpic-topfon/im000\"> "
                         "res:///srv/navpic/mainpic-topfon/navpic"},
        SubstitutionCase{"page_without_anything", "<html><body>Текст</body></html>", "x", "/b",
                         "<html><body>Текст</body></html>"},
        SubstitutionCase{"topfon_split_by_navfonpic", "topfonavfonpic", "x", "/b", "topfores:///b/navfonpic"},
        SubstitutionCase{"topfon_sharing_its_n_with_navpic", "TOPFONAVPIC", "x", "/b",
                         "res:///b/topfores:///b/navpic"},
        SubstitutionCase{"picture_words_around_the_name", "nav<KvqUser>pic top<KvqUser>fon", "Ян", "/b",
                         "navЯнpic topЯнfon"},
        SubstitutionCase{"words_joined_by_an_empty_name", "nav<KvqUser>pic", "", "/b", "res:///b/navpic"},
        SubstitutionCase{"table_bytes_and_pictures", "«<img src=\"im001\">» — №1", "Ёлка", "/b",
                         "«<img src=\"res:///b/im001\">» — №1"},
        SubstitutionCase{"cyrillic_look_alikes_stay", "\"ім <КvqUsеr> маinpic тopfon", "x", "/b",
                         "\"ім <КvqUsеr> маinpic тopfon"}),
    [](const auto& row) { return row.param.label; });

// The renderer cuts the page and ends its lines as loadPageText does, whatever the name.
class RenderedLines : public testing::TestWithParam<kvq::test::PageTextCase> {};

TEST_P(RenderedLines, MatchLoadPageText)
{
    // Each case's expected text is what loadPageText gives for the stored bytes, decoded from
    // Windows-1251 to compare with render's Unicode output.
    const QString loaded = kvq::cp1251::decode(GetParam().loaded);
    // Two unlike names, one Cyrillic and one beginning with Im, must both give output equal to
    // loadPageText's.
    for (const char* name : {"Мария", "Imran"}) {
        EXPECT_EQ(kvq::PageRenderer(QString::fromUtf8(name), "/b").render(GetParam().stored), loaded) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderedLines, testing::ValuesIn(kvq::test::pageTextCases),
                         [](const auto& row) { return row.param.label; });

// The output grows far past the stored page: a page made of nothing but insertions.
TEST(PageRenderer, PageOfInsertionsOnly)
{
    const QByteArray page = QByteArray("\"im").repeated(5000) + QByteArray("<KvqUser>").repeated(3000);
    const QString name(200, u'Я');
    const QString path(300, u'd');
    const QString expected = (QStringLiteral("\"res://") + path + QStringLiteral("/im")).repeated(5000) +
                             name.repeated(3000) + QStringLiteral("\r\n");
    EXPECT_EQ(kvq::PageRenderer(name, path).render(page), expected);
}

// While the rows run, the book's path stands in the page as a private-use character the page does
// not hold; a name's own such characters stay what they are.
TEST(PageRenderer, NameKeepsItsPrivateUseCharacters)
{
    // The name's U+E000 and U+E001 must come out unchanged while the picture still gets the real
    // path.
    const QString name = QStringLiteral("Ян ") + QChar(0xE000) + QChar(0xE001);
    EXPECT_EQ(kvq::PageRenderer(name, "/b").render("<KvqUser> <img src=\"im1\">"),
              name + QStringLiteral(" <img src=\"res:///b/im1\">\r\n"));
}

TEST(PageRenderer, NameHoldingEveryPrivateUseCharacter)
{
    // The name holds all 6400 code points from U+E000 to U+F8FF; each must survive, and the
    // picture must still get its address.
    QString name;
    for (char16_t c = 0xE000; c <= 0xF8FF; ++c)
        name.append(QChar(c));
    EXPECT_EQ(kvq::PageRenderer(name, "/b").render("<KvqUser> <img src=\"im1\">"),
              name + QStringLiteral(" <img src=\"res:///b/im1\">\r\n"));
}

} // namespace
