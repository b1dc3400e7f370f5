/*
 * Checks kvq::SearchSnippet::around. Given a page's text and a hit's position and length, it gives
 * a line to show around the hit, where the hit lies in that line, the hit's text, and how many
 * matches of the same text the page's find counts before it. A long text is cut at word edges,
 * with an ellipsis at each cut end. Each row finds its hit by exact spelling and checks all four
 * values.
 */
#include "core/viewer/SearchSnippet.h"

#include <gtest/gtest.h>

namespace {

struct SnippetCase {
    const char* label;
    const char* text;
    const char* hit; // the how-manieth of these letters, as typed
    int occurrence;  // from 0, exact spelling
    const char* line;
    // The count takes ё as е and ignores case, as the page's find does, so it can differ from the
    // exact-spelling occurrence.
    int sameTextBefore;
};

class Snippet : public testing::TestWithParam<SnippetCase> {};

TEST_P(Snippet, ShowsTheHitAndCountsItAsThePageFindDoes)
{
    const SnippetCase& row = GetParam();
    const QString text = QString::fromUtf8(row.text);
    const QString hit = QString::fromUtf8(row.hit);
    qsizetype at = text.indexOf(hit);
    for (int i = 0; i < row.occurrence; ++i)
        at = text.indexOf(hit, at + hit.size());
    ASSERT_GE(at, 0);
    const kvq::SearchSnippet snippet = kvq::SearchSnippet::around(text, at, hit.size());
    EXPECT_EQ(snippet.line, QString::fromUtf8(row.line));
    EXPECT_EQ(snippet.hitText, hit);
    EXPECT_EQ(snippet.line.mid(snippet.hitStart, snippet.hitLength), hit);
    EXPECT_EQ(snippet.sameTextBefore, row.sameTextBefore);
}

// In the yo row, exact occurrence 1 is the final ёлочка, and ёлочка, ЁЛОЧКА and елочка stand
// before it, giving 3. In the short-i row, the мой at the end has мой before it but not мои,
// giving 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Snippet,
    testing::Values(SnippetCase{"short_text_whole", "Наша Ёлка стоит.", "Ёлка", 0, "Наша Ёлка стоит.", 0},
                    SnippetCase{
                        "long_text_cut_at_words",
                        "Раз два три четыре пять шесть семь восемь девять десять одиннадцать двенадцать ЁЛКА "
                        "тринадцать четырнадцать пятнадцать шестнадцать семнадцать восемнадцать девятнадцать "
                        "двадцать двадцать один двадцать два двадцать три двадцать четыре",
                        "ЁЛКА", 0,
                        "…шесть семь восемь девять десять одиннадцать двенадцать ЁЛКА тринадцать "
                        "четырнадцать пятнадцать шестнадцать семнадцать восемнадцать девятнадцать двадцать…",
                        0},
                    // The page's find takes "ё" for "е" and capitals for small letters: the third "ёлочка"
                    // here is its third match, whatever the spellings before it.
                    SnippetCase{"yo_and_ye_counted_as_one_letter", "ёлочка стоит, «ЁЛОЧКА» и елочка, ёлочка",
                                "ёлочка", 1, "ёлочка стоит, «ЁЛОЧКА» и елочка, ёлочка", 3},
                    SnippetCase{"short_i_a_letter_of_its_own", "мои книги и мой стол, мой", "мой", 1,
                                "мои книги и мой стол, мой", 1},
                    SnippetCase{"letters_inside_words_counted", "самовары, самовар", "самовар", 0,
                                "самовары, самовар", 0}),
    [](const auto& row) { return row.param.label; });

} // namespace
