/*
 * Checks kvq::ScanningSearch on a small package built in memory. The tests cover which pages hold
 * a query and in what order, where the hits fall in a page, and which pages could not be read.
 * Book writes the package with PackageWriter and opens it through Package and Resources. Each test
 * then makes a ScanningSearch with a reader's name and a path, and find returns one PageMatches
 * per page, best first. prepare builds an index in the background that gives the same answers, and
 * a damaged page is left out of the results and listed by unreadablePages.
 */
#include "core/viewer/ScanningSearch.h"

#include "core/package/Cp1251.h"
#include "core/package/Package.h"
#include "core/package/PackageWriter.h"
#include "core/package/Resources.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using kvq::ResourceType;
using kvq::ScanningSearch;

QByteArray stored(const char* utf8)
{
    return kvq::cp1251::encode(QString::fromUtf8(utf8));
}

using Pages = std::vector<std::pair<const char*, const char*>>;

// A small book: the pages' numbers are not in the order they are stored, a picture and a page in a
// second language sit among them.
struct Book {
    // Besides the given pages, the book holds IM000, an HTML resource whose bytes begin FF D8, and
    // a second P1 in language 1049; neither of these appears in pageNames or in any result. When
    // bytes is not empty, it replaces what the writer built, so a test can hand in a package it
    // has damaged.
    explicit Book(const Pages& pages, QByteArray bytes = {})
    {
        kvq::PackageWriter w;
        w.setEditionId("kvq-search");
        for (const auto& [name, text] : pages)
            w.add(ResourceType::number(kvq::RT_HTML), name, 0, stored(text));
        w.add(ResourceType::number(kvq::RT_HTML), "IM000", 0, "\xFF\xD8 picture");
        w.add(ResourceType::number(kvq::RT_HTML), "P1", 1049, stored("другой язык: ёлка"));
        built = bytes.isEmpty() ? w.build() : bytes;
        package = std::make_unique<kvq::Package>(kvq::Package::fromBytes(built, "book"));
        resources = std::make_unique<kvq::Resources>(*package);
    }
    // built is declared first, so it is still alive while resources and package, which is read
    // through resources, are destroyed.
    QByteArray built;
    std::unique_ptr<kvq::Package> package;
    std::unique_ptr<kvq::Resources> resources;
};

// Stored out of number order on purpose, so the book order the results use must come from sorting
// by page number.
const Pages teaBook = {
    {"P10", "<title>Ёлки</title><p>Ёлка, ЁЛКА и ёлка.</p>"},
    {"P2", "<p>Зелёный <b>чай</b> заваривают, <KvqUser>, водой в 80 градусов.</p>"},
    {"P1", "<p>Ель, или елка, растёт в лесу. Ёлочка.</p><img src=\"im000\">"},
    {"P3", "<p>Ёлки-палки!</p><p>зелёный\r\nчай</p><a class=\"елка\" href=\"p1\">назад</a>"},
    {"P9", "<!-- ёлка --><script>var ёлка;</script><p>Здесь нет ничего.</p>"},
};

std::vector<QString> pagesFound(ScanningSearch& search, const char* query)
{
    std::vector<QString> pages;
    for (const ScanningSearch::PageMatches& page : search.find(QString::fromUtf8(query)))
        pages.push_back(page.page);
    return pages;
}

TEST(ScanningSearchPages, AreThePageEntriesByNumber)
{
    const Book book(teaBook);
    // The names sort by their number, not as text: as text, P10 would come before P2.
    EXPECT_EQ(ScanningSearch::pageNames(*book.resources), QStringList({"P1", "P2", "P3", "P9", "P10"}));
}

struct QueryCase {
    const char* label;
    const char* query;
    std::vector<QString> pages; // best first
};

class Query : public testing::TestWithParam<QueryCase> {};

TEST_P(Query, FindsThePagesBestFirst)
{
    const Book book(teaBook);
    ScanningSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
    EXPECT_EQ(pagesFound(search, GetParam().query), GetParam().pages);
}

// In the parts_of_words row, ёлк has three hits in P10 and one each in P1 (in елка) and P3 (in
// Ёлки); P1 and P3 tie on count, so book order puts P1 first. The query "kvquser" finds nothing
// because the placeholder is replaced by the name before searching.
INSTANTIATE_TEST_SUITE_P(
    Cases, Query,
    testing::Values(
        // P10 holds three words "ёлка", P1 one; "Ёлочка", "Ёлки" and the attribute are no hits.
        QueryCase{"yo_found_by_ye_and_words_first", "елка", {"P10", "P1"}},
        QueryCase{"ye_found_by_yo_in_capitals", "ЁЛКА", {"P10", "P1"}},
        // "ёлк" stands inside words everywhere: most hits first, then the book's order.
        QueryCase{"parts_of_words_by_count_then_order", "ёлк", {"P10", "P1", "P3"}},
        QueryCase{"phrase_over_markup_and_line_ends", "ЗЕЛЕНЫЙ ЧАЙ", {"P2", "P3"}},
        QueryCase{"query_white_space_run_together", "  зеленый \t чай ", {"P2", "P3"}},
        QueryCase{"reader_name_as_shown", "мария, водой", {"P2"}},
        QueryCase{"markup_scripts_and_comments_not_searched", "class", {}},
        QueryCase{"nothing_shown_holds_it", "секвойя", {}}, QueryCase{"empty_query_finds_nothing", " ", {}},
        QueryCase{"placeholder_itself_not_found", "kvquser", {}}),
    [](const auto& row) { return row.param.label; });

TEST(ScanningSearchHits, AreEveryPlaceInPageOrderWithWholeWordsMarked)
{
    const Book book(teaBook);
    ScanningSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
    const std::vector<ScanningSearch::PageMatches> found = search.find(QStringLiteral("ёлк"));
    ASSERT_FALSE(found.empty());
    const ScanningSearch::PageMatches& p10 = found.front();
    EXPECT_EQ(p10.page, "P10");
    EXPECT_EQ(p10.title, QString::fromUtf8("Ёлки"));
    ASSERT_EQ(p10.hits.size(), 3);
    // P10 shows "Ёлка, ЁЛКА и ёлка." with its title hidden, so the hits fall at 0, at 6 after
    // "Ёлка, ", and at 13 after "ЁЛКА и ".
    EXPECT_EQ(p10.hits[0].position, 0);
    EXPECT_EQ(p10.hits[1].position, 6);
    EXPECT_EQ(p10.hits[2].position, 13);
    EXPECT_FALSE(p10.hits[0].wholeWord); // "ёлк" inside "Ёлка"
}

TEST(ScanningSearchHits, ANameOutsideWindows1251IsFoundWhereItIsPutIn)
{
    const Book book(teaBook);
    ScanningSearch search(*book.resources, QStringLiteral("Ωμέγα"), QStringLiteral("/b"));
    // The name has no Windows-1251 letters, yet it is found in capitals where the placeholder
    // stood in P2; no page has Ω followed by "ель".
    EXPECT_EQ(pagesFound(search, "ΩΜΈΓΑ, водой"), std::vector<QString>{"P2"});
    EXPECT_EQ(pagesFound(search, "Ω ель"), std::vector<QString>{});
}

TEST(ScanningSearchIndex, BuiltInTheBackgroundGivesTheSameAnswer)
{
    const Book book(teaBook);
    ScanningSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
    search.prepare();
    // find is checked after both calls, and isReady is true once it has answered.
    search.prepare(); // a second call while it is built starts nothing new
    EXPECT_EQ(pagesFound(search, "ёлк"), (std::vector<QString>{"P10", "P1", "P3"}));
    EXPECT_TRUE(search.isReady());
    EXPECT_EQ(pagesFound(search, "чай"), (std::vector<QString>{"P2", "P3"}));
}

TEST(ScanningSearchIndex, ADamagedPageIsLeftOutAndTheRestFound)
{
    kvq::PackageWriter w;
    w.setEditionId("kvq-search");
    w.add(ResourceType::number(kvq::RT_HTML), "P1", 0, stored("<p>ёлка первая</p>"));
    w.add(ResourceType::number(kvq::RT_HTML), "P2", 0, stored("<p>ёлка вторая</p>"));
    QByteArray bytes = w.build();
    // Requires the page's stored text to appear as is in the package bytes; changing its first
    // byte is enough for the search to count P1 as unreadable.
    const qsizetype damaged = bytes.indexOf(stored("первая"));
    ASSERT_GE(damaged, 0);
    bytes[damaged] = 'X';
    const Book book(Pages{}, bytes);

    ScanningSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
    EXPECT_EQ(pagesFound(search, "ёлка"), std::vector<QString>{"P2"});
    EXPECT_EQ(search.unreadablePages(), QStringList{"P1"});
}

} // namespace
