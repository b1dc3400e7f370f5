#include "core/chrome/PanelToggles.h"

#include <gtest/gtest.h>

namespace {

using kvq::PanelToggles;

TEST(PanelToggles, EachToggleCollapsesAndExpandsItsPanel)
{
    PanelToggles t;
    t.nizbutClick();
    EXPECT_EQ(t.look().nizpanelHeight, 15);
    EXPECT_EQ(t.look().nizbutCaption, "развернуть панель");
    t.topbutClick();
    EXPECT_EQ(t.look().toppanelHeight, 15);
    EXPECT_EQ(t.look().topbutTop, 0);
    EXPECT_FALSE(t.look().titleControlsVisible);
    t.leftpanel2Click();
    EXPECT_EQ(t.look().leftpanelWidth, 18);
    EXPECT_EQ(t.look().leftpanel2Left, 0);
    EXPECT_EQ(t.look().leftpanel2Caption, "->");
    EXPECT_FALSE(t.look().leftControlsVisible);

    t.nizbutClick();
    t.topbutClick();
    t.leftpanel2Click();
    EXPECT_EQ(t.look().nizpanelHeight, 99);
    EXPECT_EQ(t.look().nizbutCaption, "скрыть панель");
    EXPECT_EQ(t.look().toppanelHeight, 47);
    EXPECT_EQ(t.look().topbutTop, 40); // not its first place, 32
    EXPECT_TRUE(t.look().titleControlsVisible);
    EXPECT_EQ(t.look().leftpanelWidth, 97);
    EXPECT_EQ(t.look().leftpanel2Left, 79);
    EXPECT_EQ(t.look().leftpanel2Caption, "<-");
}

TEST(PanelToggles, HideAllInvertsEachPanelAndCaptionsByTheTopPanel)
{
    PanelToggles t;
    t.nizbutClick(); // bottom collapsed, the others expanded
    t.N1Click();
    EXPECT_FALSE(t.BottomCollapsed());
    EXPECT_TRUE(t.LeftCollapsed());
    EXPECT_TRUE(t.TopCollapsed());
    EXPECT_EQ(t.look().N1Caption, "развернуть все панели");
    t.N1Click();
    EXPECT_TRUE(t.BottomCollapsed());
    EXPECT_FALSE(t.LeftCollapsed());
    EXPECT_FALSE(t.TopCollapsed());
    EXPECT_EQ(t.look().N1Caption, "скрыть все панели");
}

TEST(PanelToggles, PanelsCollapsedFollowsTheLastToggle)
{
    PanelToggles t;
    t.leftpanel2Click();
    EXPECT_TRUE(t.PanelsCollapsed());
    t.nizbutClick();
    EXPECT_TRUE(t.PanelsCollapsed());
    t.leftpanel2Click();
    EXPECT_FALSE(t.PanelsCollapsed());
}

} // namespace
