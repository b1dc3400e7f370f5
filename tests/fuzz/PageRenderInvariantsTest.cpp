// The invariants the page render fuzzer checks: that they hold on pages built to make the rows meet,
// and that the check catches a rendering that breaks them.

#include "PageRenderInvariants.h"

#include "core/package/Cp1251.h"
#include "core/viewer/PageRenderer.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using kvq::fuzz::checkRendering;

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

// Words sharing letters, words across line ends and names, quotes before words, names that rows
// find words in and names they cannot.
TEST(RenderInvariants, HoldOnPagesBuiltToMakeTheRowsMeet)
{
    std::mt19937 random(1251);
    const QString names[] = {u"Мария"_qs, u"Ё"_qs, u"Анна-Мария Ёлкина"_qs, u"Imran \"topfon\""_qs, u"I"_qs};
    const QString paths[] = {u"/b"_qs, u"/home/reader/%D0%9A%D0%BD/navpic"_qs};
    for (int round = 0; round < 3000; ++round) {
        const QByteArray page = randomPage(random);
        const QString& name = names[round % 5];
        const QString& path = paths[round % 2];
        const QString broken = checkRendering(page, name, path, kvq::PageRenderer(name, path).render(page));
        ASSERT_TRUE(broken.isEmpty()) << "round " << round << ": " << broken.toStdString() << " in "
                                      << page.toPercentEncoding().constData();
    }
}

struct BrokenCase {
    const char* label;
    const char* page; // UTF-8 here; stored as Windows-1251
    const char* rendered;
    const char* complaint;
};

class BrokenRendering : public testing::TestWithParam<BrokenCase> {};

// Each rendering is wrong in one way, for the name "Мария" and the book "/b".
TEST_P(BrokenRendering, IsCaught)
{
    const BrokenCase& row = GetParam();
    const QString broken = checkRendering(kvq::cp1251::encode(QString::fromUtf8(row.page)), u"Мария"_qs,
                                          u"/b"_qs, QString::fromUtf8(row.rendered));
    EXPECT_TRUE(broken.contains(QLatin1StringView(row.complaint))) << broken.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenRendering,
    testing::Values(
        BrokenCase{"placeholder_left", "<p><kvqUSER></p>", "<p><kvqUSER></p>\r\n", "placeholder survives"},
        BrokenCase{"name_misspelt", "<p><KvqUser></p>", "<p>Марья</p>\r\n", "text is changed at 6"},
        BrokenCase{"letter_case_changed_outside_a_match", "<P>Текст</P>", "<p>Текст</P>\r\n",
                   "text is changed at 1"},
        BrokenCase{"line_end_left_alone", "a\nb", "a\nb\r\n", "characters long"},
        BrokenCase{"decoded_wrong", "«№»", "<№>\r\n", "text is changed at 0"},
        BrokenCase{"quoted_picture_left", "<img src=\"IM006\">", "<img src=\"IM006\">\r\n", "\"im\" at 9"},
        BrokenCase{"picture_word_left", "x navpic", "x navpic\r\n", "navpic at 2"},
        BrokenCase{"picture_word_left_in_capitals", "NavPic", "res:///b/NavPic\r\n",
                   "no picture in lower case"},
        BrokenCase{"address_with_another_path", "navpic", "res:///c/navpic\r\n", "book's path"},
        BrokenCase{"address_before_no_picture", "<b>x</b>", "<b>res:///b/x</b>\r\n", "no picture"}),
    [](const auto& row) { return row.param.label; });

// A name put in as it is typed, its markup characters left as markup.
TEST(BrokenRendering, NamePutInAsMarkupIsCaught)
{
    const QString broken =
        checkRendering("<p><KvqUser></p>", u"Аня <b>"_qs, u"/b"_qs, u"<p>Аня <b></p>\r\n"_qs);
    EXPECT_TRUE(broken.contains(u"characters long"_qs)) << broken.toStdString();
}

} // namespace
