/*
 * Checks LeftBarLayout::compute for all eight on/off mixes of word, excel and media. For each of
 * the six buttons it expects a given top. A button must be enabled and not parked exactly when it
 * is shown, and authorbut, memobut and webbut are always shown.
 */
#include "core/chrome/LeftBarLayout.h"

#include <gtest/gtest.h>

namespace {

using kvq::LeftBarLayout;

struct Case {
    const char* label;
    bool word, excel, media;
    // tops of authorbut, mult, memobut, wordbut, excelbut, webbut
    std::array<int, 6> tops;
};

class LeftBar : public testing::TestWithParam<Case> {};

TEST_P(LeftBar, PlacesAndParksTheButtons)
{
    const Case& c = GetParam();
    // Every row passes 18 as the first argument, so only the three flags vary.
    const LeftBarLayout layout = LeftBarLayout::compute(18, c.word, c.excel, c.media);
    const bool on[6] = {true, c.media, true, c.word, c.excel, true};
    for (int b = 0; b < LeftBarLayout::ButtonCount; ++b) {
        EXPECT_EQ(layout.places[b].top, c.tops[b]) << "button " << b;
        EXPECT_EQ(layout.places[b].enabled, on[b]) << "button " << b;
        EXPECT_EQ(layout.places[b].parked, !on[b]) << "button " << b;
    }
}

// In the all row the six tops step by 56 from 45. In every row, each parked button has a top above
// 1000.
INSTANTIATE_TEST_SUITE_P(
    EightCases, LeftBar,
    testing::Values(Case{"all", true, true, true, {45, 101, 157, 213, 269, 325}},
                    Case{"none", false, false, false, {45, 1132, 101, 2107, 3082, 157}},
                    Case{"word", true, false, false, {45, 1188, 101, 157, 2163, 213}},
                    Case{"excel", false, true, false, {45, 1188, 101, 2163, 157, 213}},
                    Case{"media", false, false, true, {45, 101, 157, 1188, 2163, 213}},
                    Case{"word_excel", true, true, false, {45, 1244, 101, 157, 213, 269}},
                    Case{"excel_media", false, true, true, {45, 101, 157, 1263, 213, 288}},
                    Case{"word_media", true, false, true, {45, 101, 157, 213, 1244, 269}}),
    [](const auto& row) { return row.param.label; });

} // namespace
