/*
 * Checks kvq::PageText, which turns a page stored as Windows-1251 bytes into the text a reader
 * sees and its title, and into the folded form a search index keeps. One table of pages runs
 * through three checks. The first compares the shown text and title. The second requires the
 * folded form to equal kvq::search::fold of the shown text, at the same length. The third requires
 * a name with letters outside ASCII to give the same text as an ASCII name swapped afterwards. A
 * second table checks kvq::search::normalisedQuery, and two single tests check when the folded
 * form stays narrow bytes and when it turns wide.
 */
#include "core/viewer/PageText.h"

#include "core/package/Cp1251.h"
#include "core/viewer/SearchFolding.h"

#include <gtest/gtest.h>

namespace {

// One row: the page written as UTF-8, the reader's name put in for the placeholder, and the text
// and title expected; rows whose page shows no title expect an empty one.
struct ShownCase {
    const char* label;
    QByteArray page; // UTF-8 here; stored as Windows-1251 in the book
    const char* readerName;
    const char* text;
    const char* title;
};

// Encodes test text as Windows-1251, the form a book stores its pages in, so a row's page may only
// hold letters that encoding has; letters outside it appear only in names or as references.
QByteArray stored(const QByteArray& utf8)
{
    return kvq::cp1251::encode(QString::fromUtf8(utf8));
}

class ShownText : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownText, IsWhatTheReaderSees)
{
    const ShownCase& row = GetParam();
    const kvq::PageText pages(QString::fromUtf8(row.readerName), QStringLiteral("/home/reader/book"));
    const kvq::PageText::Shown shown = pages.shown(stored(row.page));
    EXPECT_EQ(shown.text, QString::fromUtf8(row.text));
    EXPECT_EQ(shown.title, QString::fromUtf8(row.title));
}

// The folded form the index keeps is the shown text folded, character for character: a hit found
// in it is at the same place in the shown text.
TEST_P(ShownText, FoldedFormIsTheShownTextFolded)
{
    const ShownCase& row = GetParam();
    const kvq::PageText pages(QString::fromUtf8(row.readerName), QStringLiteral("/home/reader/book"));
    const kvq::PageText::Folded folded = pages.folded(stored(row.page));
    // The folded form is built straight from the stored page, not from the shown text, so
    // comparing it with the shown text folded checks that both roads agree.
    const QString expected = kvq::search::fold(pages.shown(stored(row.page)).text);
    // A narrow form holds Windows-1251 bytes and must be decoded before it can be compared; a wide
    // form is already a QString.
    EXPECT_EQ(folded.isWide ? folded.wide : kvq::cp1251::decode(folded.narrow), expected);
    // Equal lengths are what let a hit's position in the folded form be used unchanged in the
    // shown text.
    EXPECT_EQ(folded.size(), expected.size());
}

// A name of letters outside ASCII is put in while the page is walked; any other name is written
// into the page first. Both ways give the same text.
TEST_P(ShownText, SameWhicheverWayTheNameGoesIn)
{
    const QByteArray page = stored(GetParam().page);
    const QString walked = kvq::PageText(QStringLiteral("Анна"), QStringLiteral("/b")).shown(page).text;
    const QString written = kvq::PageText(QStringLiteral("Anna"), QStringLiteral("/b")).shown(page).text;
    // Swapping "Anna" afterwards is exact only because no row's page holds "Anna" of its own.
    EXPECT_EQ(walked, QString(written).replace(QStringLiteral("Anna"), QStringLiteral("Анна")));
}

// Each label becomes the test's name, so it must be unique and made of letters, digits and
// underscores. In cut_at_first_nul the length 23 is given because the literal holds a NUL: "видно"
// is 10 UTF-8 bytes, the NUL 1, and "скрыто" 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownText,
    testing::Values(
        ShownCase{"tags_left_out", "<html><body><p>Чай <b>зелёный</b></p></body></html>", "Мария",
                  "Чай зелёный", ""},
        ShownCase{"inline_elements_join_words", "сло<b>в</b><i>о</i> <a href=\"p2\">дальше</a>", "Мария",
                  "слово дальше", ""},
        ShownCase{"block_elements_part_words", "один<br>два<p>три</p><td>четыре</td><div>пять", "Мария",
                  "один два три четыре пять", ""},
        ShownCase{"white_space_run_together", "  а \r\n\t б  \r\n", "Мария", "а б", ""},
        ShownCase{"references_decoded", "&laquo;Чай&raquo; &amp; &#1105;&#x401;&nbsp;&mdash;&nbsp;ок",
                  "Мария", "«Чай» & ёЁ — ок", ""},
        ShownCase{"legacy_reference_without_semicolon", "a &amp b &copy 2024", "Мария", "a & b © 2024", ""},
        ShownCase{"unknown_reference_stays", "&foo; &#; &", "Мария", "&foo; &#; &", ""},
        ShownCase{"soft_hyphen_unseen", "пере&shy;нос", "Мария", "перенос", ""},
        ShownCase{"comments_hidden", "до<!-- <p>скрыто</p> -->после<!---->!", "Мария", "допосле!", ""},
        ShownCase{"open_comment_hides_the_rest", "видно<!-- не видно", "Мария", "видно", ""},
        ShownCase{"scripts_styles_title_hidden",
                  "<head><title>Глава &laquo;1&raquo;</title><style>p{color:red}</style></head>"
                  "<script>var s = '<p>нет</p>';</script><p>текст</p>",
                  "Мария", "текст", "Глава «1»"},
        ShownCase{"quoted_angle_bracket_in_attribute", "<a title=\"a > b\" alt='>'>ссылка</a>", "Мария",
                  "ссылка", ""},
        ShownCase{"lone_angle_bracket_is_text", "1 < 2 <3", "Мария", "1 < 2 <3", ""},
        ShownCase{"name_put_in_any_case", "Здравствуйте, <KVQUSER>! <kvqUser>", "Мария",
                  "Здравствуйте, Мария! Мария", ""},
        ShownCase{"name_holding_markup_is_markup", "<p><KvqUser></p>", "<b>Пётр</b> I", "Пётр I", ""},
        ShownCase{"placeholder_as_references_stays_text", "&lt;KvqUser&gt;", "Мария", "<KvqUser>", ""},
        ShownCase{"name_outside_windows_1251", "<p>Привет, <KvqUser>!</p>", "Ωμέγα Straße",
                  "Привет, Ωμέγα Straße!", ""},
        ShownCase{"cut_at_first_nul", QByteArray("видно\0скрыто", 23), "Мария", "видно", ""},
        ShownCase{"pictures_in_attributes_unseen", "<img src=\"im001\"><td background=\"navpic\">текст</td>",
                  "Мария", "текст", ""},
        // The renderer rewrites a double quote followed by "im", and the picture names, in the text too.
        ShownCase{"picture_row_in_shown_text", "Слово \"Important\" и mainpic", "Мария",
                  "Слово \"res:///home/reader/book/important\" и res:///home/reader/book/mainpic", ""},
        // The name goes in as text: its double quote is escaped before the rows run, so it stays.
        ShownCase{"picture_row_not_in_the_name", "<p><KvqUser></p>", "Say \"im", "Say \"im", ""}),
    [](const auto& row) { return row.param.label; });

// A query as typed and the form it must be normalised to.
struct FoldCase {
    const char* label;
    const char* text;
    const char* folded;
};

class Folding : public testing::TestWithParam<FoldCase> {};

TEST_P(Folding, FoldsCaseAndYo)
{
    // The rows show the rules: capitals become small letters, ё and Ё become е, white space
    // including a no-break space runs together into one space and is trimmed, and a query of white
    // space alone becomes empty.
    EXPECT_EQ(kvq::search::normalisedQuery(QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().folded));
}

INSTANTIATE_TEST_SUITE_P(Cases, Folding,
                         testing::Values(FoldCase{"russian_capitals", "ЧАЙ Зелёный", "чай зеленый"},
                                         FoldCase{"yo_both_cases", "Ёё", "ее"},
                                         FoldCase{"latin_and_other_cyrillic", "TEA Ђ Ї", "tea ђ ї"},
                                         FoldCase{"white_space_run_together", "  чай \t\u00a0 лист  ",
                                                  "чай лист"},
                                         FoldCase{"only_white_space", " \t ", ""}),
                         [](const auto& row) { return row.param.label; });

TEST(FoldedForm, StaysNarrowWhileEveryCharacterHasAByte)
{
    const kvq::PageText pages(QStringLiteral("Мария"), QStringLiteral("/b"));
    // Every character here has a Windows-1251 byte: ЁЛКА folds to елка, the name Мария to мария,
    // and the &laquo; references to «, so the form stays narrow.
    const kvq::PageText::Folded folded = pages.folded(stored("<p>ЁЛКА, <KvqUser> &laquo;ok&raquo;</p>"));
    ASSERT_FALSE(folded.isWide);
    EXPECT_EQ(folded.narrow, stored("елка, мария «ok»"));
}

TEST(FoldedForm, TurnsWideAtTheFirstCharacterWithoutAByte)
{
    const kvq::PageText pages(QStringLiteral("x"), QStringLiteral("/b"));
    // The reference &#937; shows as Ω, which folds to ω and has no Windows-1251 byte, so the whole
    // form is wide; the Ёж before it is still folded to еж.
    const kvq::PageText::Folded folded = pages.folded(stored("Ёж &#937; ЁЖ"));
    ASSERT_TRUE(folded.isWide);
    EXPECT_EQ(folded.wide, QString::fromUtf8("еж ω еж"));
}

} // namespace
