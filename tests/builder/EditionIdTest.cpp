/*
 * Checks that suggestEditionId turns an edition's title, or else its folder name, into an id made
 * of a lower-case Latin base, a hyphen and six characters from 0-9 and a-f. Each IdCase row gives
 * a title, a folder and the exact base expected. The parameterized test builds an anchored pattern
 * from that base and also requires isValidEditionId to accept the result, so the two functions are
 * held to agree. The last test builds the same title twice and expects two different ids.
 */
#include "EditionId.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using kvq::builder::isValidEditionId;
using kvq::builder::suggestEditionId;

// One row: label names the generated test, title and folder go to suggestEditionId, and base is
// the text the id must start with.
struct IdCase {
    const char* label;
    const char* title;  // [Info] ProektName, as read from the settings
    const char* folder; // the edition folder's name
    const char* base;   // what comes before the six random digits
};

class EditionIdNames : public testing::TestWithParam<IdCase> {};

TEST_P(EditionIdNames, ReadableBaseThenSixHexDigits)
{
    const IdCase& row = GetParam();
    const QString id = suggestEditionId(QString::fromUtf8(row.title), QString::fromUtf8(row.folder));
    // The base goes into the pattern unescaped, which works because every expected base holds only
    // lower-case letters, digits and hyphens. For example, base cafe-noel accepts cafe-noel
    // followed by a hyphen and six hex characters, and nothing longer or shorter.
    const QRegularExpression shape(QStringLiteral("^%1-[0-9a-f]{6}$").arg(QString::fromUtf8(row.base)));
    EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
    EXPECT_TRUE(isValidEditionId(id)) << id.toStdString();
}

// The two long rows show two kinds of cut. The many-word title stops after a whole word:
// ochen-dlinnoe-nazvanie-knigi-o is 30 characters, and adding -raznykh would make 38. The single
// word is cut at 33 characters, inside the letters that щ becomes, so a word that is too long is
// not kept whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditionIdNames,
    testing::Values(IdCase{"cyrillic_title", "Чайная книжка", "sample", "chaynaya-knizhka"},
                    IdCase{"yo_and_soft_sign", "Зелёный подоконник", "x", "zelyonyy-podokonnik"},
                    IdCase{"every_russian_letter", "Съешь же ещё этих мягких французских булок, да выпей чаю",
                           "x", "sesh-zhe-eshchyo-etikh-myagkikh"},
                    IdCase{"khts_and_shch", "Цех щёток и хвоща", "x", "tsekh-shchyotok-i-khvoshcha"},
                    IdCase{"capitals", "ЮЖНАЯ ЯЙЦЕВАЯ ЭКСПЕДИЦИЯ", "x", "yuzhnaya-yaytsevaya-ekspeditsiya"},
                    IdCase{"ukrainian_letters", "Їжак і ґава є", "x", "yizhak-i-gava-ye"},
                    IdCase{"accented_latin", "Café Noël", "x", "cafe-noel"},
                    IdCase{"punctuation_runs_become_one_hyphen", "  Tea & Coffee!! -- 2024 ", "x",
                           "tea-coffee-2024"},
                    IdCase{"placeholder_left_out", "<KvqUser>, ваш чай", "x", "vash-chay"},
                    IdCase{"cyrillic_folder_when_no_title", "", "Книга рецептов", "kniga-retseptov"},
                    IdCase{"folder_when_title_has_no_latin_form", "茶之书", "tea-book", "tea-book"},
                    IdCase{"neither_gives_a_word", "???", "!!!", "edition"},
                    IdCase{"long_title_cut_between_words", "Очень длинное название книги о разных сортах чая",
                           "x", "ochen-dlinnoe-nazvanie-knigi-o"},
                    IdCase{"long_single_word_cut_at_the_limit", "Превысокомногорассмотрительствующий", "x",
                           "prevysokomnogorassmotritelstvuyus"}),
    [](const auto& row) { return std::string(row.param.label); });

// Both calls get the same title and an empty folder, so the ids can only differ through their six
// trailing characters.
TEST(EditionIdTest, TwoEditionsOfTheSameNameGetDifferentIds)
{
    EXPECT_NE(suggestEditionId(QStringLiteral("Чайная книжка"), {}),
              suggestEditionId(QStringLiteral("Чайная книжка"), {}));
}

} // namespace
