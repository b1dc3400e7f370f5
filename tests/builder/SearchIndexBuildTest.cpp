// The builder packs a word index of every page's shown text into the book, whichever of its
// writers indexed a page, and the built book searches it where it lies.
#include "BookBuilder.h"
#include "EditionFolder.h"
#include "TestEdition.h"
#include "core/package/Package.h"
#include "core/package/Resources.h"
#include "core/viewer/BookSearch.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Adds seven pages to a TestEdition, builds the edition into a book file in a temporary folder,
// and opens that file with Package and Resources for searching.
struct BuiltBook {
    BuiltBook()
    {
        const char* const texts[] = {
            "<title>Вода</title><p>Для чая берут мягкую воду.</p>",
            "<title>Посуда</title><p>Чайник греют кипятком, <KvqUser>.</p>",
            "<title>Зелёный</title><p>Зелёный чай не любит крутого кипятка.</p>",
            "<title>Чёрный</title><p>Чёрные чаи заваривают дольше.</p>",
            "<title>Самовар</title><p>У самовара собиралась вся семья.</p>",
            "<title>Сборы</title><p>Травяные сборы — не чай, но их тоже пьют.</p>",
            "<title>Ёлка</title><p>Под ёлкой стоял самовар.</p>",
        };
        // Numbering starts at 2, so the first text overwrites the p2.html that TestEdition already
        // wrote and the rest become p3 to p8. That is why the expected names run from P2 to P8.
        int number = 2;
        for (const char* text : texts)
            edition.writeText(QStringLiteral("p%1.html").arg(number++), QString::fromUtf8(text));
        const QString shell = dir.filePath(QStringLiteral("kavquill"));
        QFile program(shell);
        program.open(QIODevice::WriteOnly);
        // writeBook is given this file's path as the shell program to write the book with.
        program.write("\x7F"
                      "ELF the shell program");
        program.close();
        path = dir.filePath(QStringLiteral("book"));
        kvq::builder::BookBuilder(kvq::builder::EditionFolder::scan(edition.path()), "test-edition-000001")
            .writeBook(shell, path);
        package = std::make_unique<kvq::Package>(kvq::Package::open(path));
        // Resources gets a reference to *package. Because package is declared before resources,
        // resources is destroyed first and never outlives what it refers to.
        resources = std::make_unique<kvq::Resources>(*package);
    }

    // Members are built in declaration order, so both temporary folders exist before the
    // constructor body runs. Both are removed when the struct is destroyed.
    kvq::test::TestEdition edition;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<kvq::Package> package;
    std::unique_ptr<kvq::Resources> resources;
};

struct BuiltCase {
    const char* label;
    const char* query;
    // Compared with the found pages after they are sorted, so rows must list them in sorted order.
    std::vector<QString> pages; // in any order
};

class BuiltBookSearch : public testing::TestWithParam<BuiltCase> {};

TEST_P(BuiltBookSearch, FindsThePagesByTheirWords)
{
    // Static, so the book is built once for every row and lives until the program ends.
    static const BuiltBook book;
    // Search must run through the packed index: if usesIndex is false, the test stops before
    // comparing pages.
    kvq::BookSearch search(*book.resources, QStringLiteral("Мария"), book.path);
    ASSERT_TRUE(search.usesIndex());
    std::vector<QString> pages;
    for (const kvq::BookSearch::Page& page : search.find(QString::fromUtf8(GetParam().query)))
        pages.push_back(page.page);
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, GetParam().pages);
}

// "чай" finds чая, чай and чаи on P2, P4, P5 and P7 but not Чайник on P3, so whole word forms
// match and mere prefixes do not. The phrase row finds P4 and not P3's кипятком. The last row
// finds nothing even though P3 holds <KvqUser>.
INSTANTIATE_TEST_SUITE_P(
    Pages, BuiltBookSearch,
    testing::Values(BuiltCase{"forms_across_the_writers", "чай", {"P2", "P4", "P5", "P7"}},
                    BuiltCase{"first_and_last_pages", "самовары", {"P6", "P8"}},
                    BuiltCase{"yo_folded", "елкой", {"P8"}},
                    BuiltCase{"phrase", "\"крутого кипятка\"", {"P4"}},
                    BuiltCase{"reader_name_left_out", "kvquser", {}}),
    [](const auto& row) { return row.param.label; });

} // namespace
