#include "core/viewer/BookSearch.h"

#include "core/package/Cp1251.h"
#include "core/package/Package.h"
#include "core/package/PackageWriter.h"
#include "core/package/Resources.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using kvq::BookSearch;
using kvq::ResourceType;

QByteArray stored(const char* utf8)
{
    return kvq::cp1251::encode(QString::fromUtf8(utf8));
}

using Pages = std::vector<std::pair<const char*, const char*>>;

// A small book: the pages' numbers are not in the order they are stored, a picture and a page in a
// second language sit among them.
struct Book {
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
    QByteArray built;
    std::unique_ptr<kvq::Package> package;
    std::unique_ptr<kvq::Resources> resources;
};

const Pages teaBook = {
    {"P10", "<title>Ёлки</title><p>Ёлка, ЁЛКА и ёлка.</p>"},
    {"P2", "<p>Зелёный <b>чай</b> заваривают, <KvqUser>, водой в 80 градусов.</p>"},
    {"P1", "<p>Ель, или елка, растёт в лесу. Ёлочка.</p><img src=\"im000\">"},
    {"P3", "<p>Ёлки-палки!</p><p>зелёный\r\nчай</p><a class=\"елка\" href=\"p1\">назад</a>"},
    {"P9", "<!-- ёлка --><script>var ёлка;</script><p>Здесь нет ничего.</p>"},
};

std::vector<QString> pagesFound(BookSearch& search, const char* query)
{
    std::vector<QString> pages;
    for (const BookSearch::PageMatches& page : search.find(QString::fromUtf8(query)))
        pages.push_back(page.page);
    return pages;
}

TEST(BookSearchPages, AreThePageEntriesByNumber)
{
    const Book book(teaBook);
    EXPECT_EQ(BookSearch::pageNames(*book.resources), QStringList({"P1", "P2", "P3", "P9", "P10"}));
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
    BookSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
    EXPECT_EQ(pagesFound(search, GetParam().query), GetParam().pages);
}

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

TEST(BookSearchHits, AreEveryPlaceInPageOrderWithWholeWordsMarked)
{
    const Book book(teaBook);
    BookSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
    const std::vector<BookSearch::PageMatches> found = search.find(QStringLiteral("ёлк"));
    ASSERT_FALSE(found.empty());
    const BookSearch::PageMatches& p10 = found.front();
    EXPECT_EQ(p10.page, "P10");
    EXPECT_EQ(p10.title, QString::fromUtf8("Ёлки"));
    ASSERT_EQ(p10.hits.size(), 3);
    EXPECT_EQ(p10.hits[0].position, 0);
    EXPECT_EQ(p10.hits[1].position, 6);
    EXPECT_EQ(p10.hits[2].position, 13);
    EXPECT_FALSE(p10.hits[0].wholeWord); // "ёлк" inside "Ёлка"
}

TEST(BookSearchHits, ANameOutsideWindows1251IsFoundWhereItIsPutIn)
{
    const Book book(teaBook);
    BookSearch search(*book.resources, QStringLiteral("Ωμέγα"), QStringLiteral("/b"));
    EXPECT_EQ(pagesFound(search, "ΩΜΈΓΑ, водой"), std::vector<QString>{"P2"});
    EXPECT_EQ(pagesFound(search, "Ω ель"), std::vector<QString>{});
}

TEST(BookSearchIndex, BuiltInTheBackgroundGivesTheSameAnswer)
{
    const Book book(teaBook);
    BookSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
    search.prepare();
    search.prepare(); // a second call while it is built starts nothing new
    EXPECT_EQ(pagesFound(search, "ёлк"), (std::vector<QString>{"P10", "P1", "P3"}));
    EXPECT_TRUE(search.isReady());
    EXPECT_EQ(pagesFound(search, "чай"), (std::vector<QString>{"P2", "P3"}));
}

TEST(BookSearchIndex, ADamagedPageIsLeftOutAndTheRestFound)
{
    kvq::PackageWriter w;
    w.setEditionId("kvq-search");
    w.add(ResourceType::number(kvq::RT_HTML), "P1", 0, stored("<p>ёлка первая</p>"));
    w.add(ResourceType::number(kvq::RT_HTML), "P2", 0, stored("<p>ёлка вторая</p>"));
    QByteArray bytes = w.build();
    const qsizetype damaged = bytes.indexOf(stored("первая"));
    ASSERT_GE(damaged, 0);
    bytes[damaged] = 'X';
    const Book book(Pages{}, bytes);

    BookSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
    EXPECT_EQ(pagesFound(search, "ёлка"), std::vector<QString>{"P2"});
    EXPECT_EQ(search.unreadablePages(), QStringList{"P1"});
}

struct ContextCase {
    const char* label;
    const char* page;
    qsizetype hit; // which hit of "ёлка"
    const char* line;
    const char* hitText;
    int sameTextBefore;
};

class HitContext : public testing::TestWithParam<ContextCase> {};

TEST_P(HitContext, ShowsTheHitAsThePageShowsIt)
{
    const ContextCase& row = GetParam();
    const Book book(Pages{{"P1", row.page}});
    BookSearch search(*book.resources, QStringLiteral("Мария"), QStringLiteral("/b"));
    const std::vector<BookSearch::PageMatches> found = search.find(QStringLiteral("елка"));
    ASSERT_EQ(found.size(), 1u);
    ASSERT_GT(found[0].hits.size(), row.hit);
    const BookSearch::Context context = search.context("P1", found[0].hits[row.hit].position, 4);
    EXPECT_EQ(context.line, QString::fromUtf8(row.line));
    EXPECT_EQ(context.hitText, QString::fromUtf8(row.hitText));
    EXPECT_EQ(context.line.mid(context.hitStart, 4), context.hitText);
    EXPECT_EQ(context.sameTextBefore, row.sameTextBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitContext,
    testing::Values(
        ContextCase{"short_page_whole", "<p>Наша <b>Ёлка</b> стоит.</p>", 0, "Наша Ёлка стоит.", "Ёлка", 0},
        ContextCase{"long_page_cut_at_words",
                    "<p>Раз два три четыре пять шесть семь восемь девять десять одиннадцать ЁЛКА двенадцать "
                    "тринадцать четырнадцать пятнадцать шестнадцать семнадцать восемнадцать девятнадцать "
                    "двадцать</p>",
                    0,
                    "…семь восемь девять десять одиннадцать ЁЛКА двенадцать тринадцать четырнадцать "
                    "пятнадцать шестнадцать…",
                    "ЁЛКА", 0},
        ContextCase{"same_letters_counted_case_aside", "ёлка, Ёлка, елка, ЁЛКА", 3, "ёлка, Ёлка, елка, ЁЛКА",
                    "ЁЛКА", 2}),
    [](const auto& row) { return row.param.label; });

} // namespace
