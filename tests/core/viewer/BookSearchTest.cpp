/*
 * Tests BookSearch over a small Russian book that SearchBook builds with a prebuilt search index,
 * without one, or with a damaged one. Each test constructs BookSearch from the book's resources, a
 * reader name and a base path. It then calls find for ranked pages or hitsOn for the matched spans
 * in one page's shown text. With the index, queries match other forms of a word, fold case and
 * ё/е, honour quoted phrases in order and trailing-asterisk prefixes, and require every word on
 * the page. A damaged index is reported through notice() with damagedMessage, and the search falls
 * back to scanning the pages.
 */
#include "core/viewer/BookSearch.h"

#include "core/viewer/SearchIndex.h"
#include "core/viewer/SearchIndexFormat.h"
#include "support/SearchBook.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using kvq::BookSearch;
using kvq::test::SearchBook;

std::vector<QString> pagesFound(BookSearch& search, const char* query)
{
    // find returns pages ranked, and the names keep that order; tests that do not care about rank
    // pass them through sorted.
    std::vector<QString> pages;
    for (const BookSearch::Page& page : search.find(QString::fromUtf8(query)))
        pages.push_back(page.page);
    return pages;
}

std::vector<QString> sorted(std::vector<QString> pages)
{
    std::sort(pages.begin(), pages.end());
    return pages;
}

// pages must be listed in ascending order, since the test compares them with the sorted results.
struct QueryCase {
    const char* label;
    const char* query;
    std::vector<QString> pages; // in any order
};

class IndexQuery : public testing::TestWithParam<QueryCase> {};

TEST_P(IndexQuery, FindsThePagesThatHoldTheWords)
{
    const SearchBook book(kvq::test::russianPages());
    BookSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
    // Asserting that the index is in use keeps a silent fall-back to scanning from passing these
    // index-only cases; an empty notice means the index was read without complaint.
    ASSERT_TRUE(search.usesIndex());
    EXPECT_TRUE(search.notice().isEmpty());
    EXPECT_EQ(sorted(pagesFound(search, GetParam().query)), GetParam().pages);
}

INSTANTIATE_TEST_SUITE_P(
    Russian, IndexQuery,
    testing::Values(
        // P1 "Чай", P3 "чай", P5 "чаем", "чаях"; P2's "чаю" too. Script and attribute of P4 are no text.
        QueryCase{"word_finds_its_forms", "чай", {"P1", "P2", "P3", "P5"}},
        QueryCase{"a_form_finds_the_others", "чаем", {"P1", "P2", "P3", "P5"}},
        QueryCase{"genitive_finds_the_nominative", "дороги", {"P4"}},
        QueryCase{"capitals_folded", "САМОВАР", {"P2"}}, QueryCase{"yo_typed_finds_ye", "ёлочка", {"P3"}},
        QueryCase{"ye_typed_finds_yo", "елки", {"P3"}},
        QueryCase{"every_word_must_stand_on_the_page", "чай мёд", {"P3"}},
        QueryCase{"phrase_in_its_order", "\"зеленый чай\"", {"P1"}},
        QueryCase{"phrase_in_another_order_is_none", "\"чай зелёный\"", {}},
        QueryCase{"phrase_in_russian_quotes", "«пили горячий чай»", {"P3"}},
        QueryCase{"prefix_finds_words_that_begin_so", "ёлоч*", {"P2", "P3"}},
        QueryCase{"prefix_with_a_word", "лес* дорога", {"P4"}},
        QueryCase{"comments_scripts_attributes_not_text", "вар", {}},
        QueryCase{"reader_name_placeholder_not_indexed", "kvquser", {}},
        QueryCase{"nothing_holds_it", "кофе", {}}, QueryCase{"empty_query_finds_nothing", "  ", {}}),
    [](const auto& row) { return row.param.label; });

TEST(IndexRanking, PutsThePageWhereTheWordCountsMostFirst)
{
    const SearchBook book(kvq::test::russianPages());
    BookSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
    const std::vector<BookSearch::Page> found = search.find(QStringLiteral("чай"));
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().page, "P5"); // five forms of the word in one short page
    // The result carries the page's title as well as its name.
    EXPECT_EQ(found.front().title, QStringLiteral("Чаепитие"));
}

// best is the text of the hit where the snippet should be placed; the test reaches it through
// found.best, an index into hits.
struct HitsCase {
    const char* label;
    const char* page;
    const char* query;
    std::vector<const char*> hits; // as the page shows them
    const char* best;
};

class PageHits : public testing::TestWithParam<HitsCase> {};

TEST_P(PageHits, AreTheWordsThatAnswerTheQuery)
{
    const SearchBook book(kvq::test::russianPages());
    const BookSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
    const HitsCase& row = GetParam();
    const BookSearch::PageHits found = search.hitsOn(row.page, QString::fromUtf8(row.query));
    std::vector<QString> shown;
    for (const BookSearch::Hit& hit : found.hits)
        shown.push_back(found.text.mid(hit.start, hit.length));
    std::vector<QString> expected;
    for (const char* hit : row.hits)
        expected.push_back(QString::fromUtf8(hit));
    EXPECT_EQ(shown, expected);
    // Checked before shown is indexed with it on the next line.
    ASSERT_LT(found.best, found.hits.size());
    EXPECT_EQ(shown[std::size_t(found.best)], QString::fromUtf8(row.best));
}

INSTANTIATE_TEST_SUITE_P(
    Russian, PageHits,
    testing::Values(HitsCase{"forms_of_a_word", "P5", "чай", {"Чай", "чай", "чай", "чаем", "чаях"}, "Чай"},
                    HitsCase{
                        "phrase_spans_its_words", "P1", "\"зелёный чай\"", {"Зелёный чай"}, "Зелёный чай"},
                    // The snippet goes where both words stand close, not to the first "чай".
                    HitsCase{"best_where_the_parts_meet", "P3", "сказки чай", {"чай", "сказки"}, "чай"},
                    HitsCase{"reader_name_in_the_shown_text", "P4", "лесника", {"лесника"}, "лесника"}),
    [](const auto& row) { return row.param.label; });

TEST(BookWithoutIndex, IsScannedAsBefore)
{
    const SearchBook book(kvq::test::russianPages(), SearchBook::Index::None);
    BookSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
    // A book with no index is not treated as damaged: it gets no notice, and search scans the
    // pages.
    EXPECT_FALSE(search.usesIndex());
    EXPECT_TRUE(search.notice().isEmpty());
    // Letters anywhere in a word, and the reader's name as the page shows it.
    EXPECT_EQ(sorted(pagesFound(search, "чае")), (std::vector<QString>{"P2", "P5"}));
    EXPECT_EQ(pagesFound(search, "лесника, мария"), std::vector<QString>{"P4"});
    const BookSearch::PageHits hits = search.hitsOn("P2", QStringLiteral("САМОВАР"));
    // P2 gives two hits for the upper-case query, and the second is the lower-case word, so the
    // scan folds case.
    ASSERT_EQ(hits.hits.size(), 2);
    EXPECT_EQ(hits.text.mid(hits.hits[1].start, hits.hits[1].length), QStringLiteral("самовар"));
}

QByteArray damaged(const char* how)
{
    // Each kind starts from a valid index for the same pages and spoils one part of it. "foreign"
    // is 200 bytes of padded HTML, and "newer_version" raises byte 8 to one past the supported
    // version. "truncated" keeps the first half, and "database_overwritten" keeps the headerSize
    // bytes of header and fills the rest with one repeated byte. "empty" leaves nothing, and
    // "one_byte_changed" flips one bit of the middle byte.
    QByteArray index = SearchBook::indexFor(kvq::test::russianPages());
    const std::string kind = how;
    if (kind == "foreign")
        return QByteArray("<html>это не указатель</html>").leftJustified(200, ' ');
    if (kind == "newer_version")
        index[8] = char(kvq::search_index::version + 1);
    else if (kind == "truncated")
        index.truncate(index.size() / 2);
    else if (kind == "database_overwritten")
        index.replace(kvq::search_index::headerSize, index.size() - kvq::search_index::headerSize,
                      QByteArray(index.size() - kvq::search_index::headerSize, '\xA5'));
    else if (kind == "empty")
        index.clear();
    else if (kind == "one_byte_changed") // the index library itself would read it and fail hard
        index[index.size() / 2] = char(index[index.size() / 2] ^ 0x10);
    return index;
}

class DamagedIndex : public testing::TestWithParam<const char*> {};

TEST_P(DamagedIndex, IsNamedOnceAndTheBookIsScanned)
{
    // Each kind is tried twice, with onDisk true and false, covering both ways SearchBook is given
    // the index.
    for (const bool onDisk : {true, false}) {
        const SearchBook book(kvq::test::russianPages(), SearchBook::Index::Given, damaged(GetParam()),
                              onDisk);
        BookSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
        EXPECT_FALSE(search.usesIndex());
        EXPECT_EQ(search.notice(), kvq::SearchIndex::damagedMessage());
        // After falling back, the scan still finds the word on P2.
        EXPECT_EQ(sorted(pagesFound(search, "самовар")), std::vector<QString>{"P2"});
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedIndex,
                         testing::Values("foreign", "newer_version", "truncated", "database_overwritten",
                                         "empty", "one_byte_changed"));

} // namespace
