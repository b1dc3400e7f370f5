#include "core/viewer/SinglePassRewriter.h"

#include "core/package/Resources.h"
#include "core/viewer/RowByRowRewriter.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using kvq::pagescan::Width;

struct NameCase {
    const char* label;
    const char* name;
    bool staysOut;
};

class NameStaysOut : public testing::TestWithParam<NameCase> {};

TEST_P(NameStaysOut, OnlyWhenItCanTakeNoPartInAMatch)
{
    EXPECT_EQ(kvq::nameStaysOutOfMatches(QString::fromUtf8(GetParam().name)), GetParam().staysOut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameStaysOut,
    testing::Values(NameCase{"russian", "Мария Ивановна", true}, NameCase{"russian_yo", "Пётр Ёлкин", true},
                    NameCase{"latin_without_their_letters", "Bjx Zsh", true}, NameCase{"empty", "", false},
                    NameCase{"latin_i", "Ira", false}, NameCase{"capital_T", "Tess", false},
                    NameCase{"quote", "Ян \"Б\"", false}, NameCase{"mixed_scripts", "Анна M.", false}),
    [](const auto& row) { return row.param.label; });

// Pieces a page is made of here: the words and pairs the rows look for, in both cases, split and
// whole, with line ends, NULs, table bytes and Russian text between them.
QByteArray randomPage(std::mt19937& random)
{
    static const std::vector<QByteArray> pieces = {
        "\"",
        "i",
        "I",
        "m",
        "M",
        "\"im",
        "\"IM",
        "<KvqUser>",
        "<kvquser",
        "<",
        "k",
        ">",
        "mainpic",
        "MainPic",
        "navfonpic",
        "NAVFONPIC",
        "topfon",
        "TopFon",
        "navpic",
        "nav",
        "fon",
        "pic",
        "top",
        "n",
        "p",
        "f",
        "v",
        "\r",
        "\n",
        "\r\n",
        " ",
        "a",
        "\xE0\xE1",
        "\xC0",
        "\xAB",
        "\xB9\xBB",
        "\xEE\xF0",
        "\xE9",
        "res://",
        "/",
        QByteArray(1, '\0'),
        QByteArray(70, 'x'),
        QByteArray(40, '\xEF'),
    };
    QByteArray page;
    const int count = int(random() % 90);
    for (int i = 0; i < count; ++i)
        page += pieces[random() % pieces.size()];
    return page;
}

// One pass must give what the rows give, at every width, on pages built to make the rows meet:
// words sharing letters, words across line ends and names, quotes before words, blocks edges.
TEST(OnePass, GivesWhatTheRowsGive)
{
    std::mt19937 random(1251);
    const QString names[] = {u"Мария"_qs, u"Ё"_qs, u"Анна-Мария Ёлкина"_qs};
    const QString paths[] = {u"/b"_qs, u"/home/reader/%D0%9A%D0%BD/navpic"_qs};
    for (int round = 0; round < 3000; ++round) {
        const QByteArray page = randomPage(random);
        const QString& name = names[round % 3];
        const QString& path = paths[round % 2];
        const QString expected = kvq::rewriteRowByRow(kvq::Resources::loadedText(page), name, path);
        for (const Width width : {Width::Bytewise, Width::Bytes32, Width::Bytes64}) {
            if (!kvq::pagescan::supported(width))
                continue;
            const std::optional<QString> text =
                kvq::rewriteInOnePass(page, name, QStringLiteral("res://") + path + u'/', width);
            ASSERT_TRUE(text.has_value())
                << "round " << round << ": " << page.toPercentEncoding().constData();
            ASSERT_EQ(*text, expected) << "round " << round << ", width " << int(width) << ": "
                                       << page.toPercentEncoding().constData();
        }
    }
}

// The output buffer grows while the page is written: a page made of nothing but insertions.
TEST(OnePass, GrowsForPagesOfInsertions)
{
    const QByteArray page = QByteArray("\"im").repeated(5000) + QByteArray("<KvqUser>").repeated(3000);
    const QString name(200, u'Я');
    const QString path(300, u'd');
    const QString expected = kvq::rewriteRowByRow(kvq::Resources::loadedText(page), name, path);
    const std::optional<QString> text =
        kvq::rewriteInOnePass(page, name, QStringLiteral("res://") + path + u'/');
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), expected.size());
    EXPECT_EQ(*text, expected);
}

} // namespace
