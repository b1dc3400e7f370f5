/*
 * Checks PanelToggles, which tracks whether the bottom, top and left panels are collapsed and
 * reports, through look(), the sizes, positions, captions and accessible names that follow from
 * that. Each single toggle flips one panel, and toggleAll inverts each panel. Every test starts
 * from a new object, where all panels are expanded, and then steps through presses.
 */
#include "core/chrome/PanelToggles.h"

#include <gtest/gtest.h>

namespace {

using kvq::PanelToggles;

TEST(PanelToggles, EachToggleCollapsesAndExpandsItsPanel)
{
    PanelToggles t;
    t.toggleBottom();
    // Collapsed sizes: bottom and top shrink to 15, and left to 18.
    EXPECT_EQ(t.look().bottomHeight, 15);
    EXPECT_EQ(t.look().bottomCaption, "развернуть панель");
    t.toggleTop();
    EXPECT_EQ(t.look().topHeight, 15);
    EXPECT_EQ(t.look().topToggleTop, 0);
    EXPECT_FALSE(t.look().titleControlsVisible);
    t.toggleLeft();
    EXPECT_EQ(t.look().leftWidth, 18);
    EXPECT_EQ(t.look().leftToggleLeft, 0);
    EXPECT_EQ(t.look().leftCaption, "->");
    EXPECT_FALSE(t.look().leftControlsVisible);

    t.toggleBottom();
    t.toggleTop();
    t.toggleLeft();
    // Expanded again: bottom is 99, top 47 and left 97, with the left toggle back at 79.
    EXPECT_EQ(t.look().bottomHeight, 99);
    EXPECT_EQ(t.look().bottomCaption, "скрыть панель");
    EXPECT_EQ(t.look().topHeight, 47);
    EXPECT_EQ(t.look().topToggleTop, 40); // not its first place, 32
    EXPECT_TRUE(t.look().titleControlsVisible);
    EXPECT_EQ(t.look().leftWidth, 97);
    EXPECT_EQ(t.look().leftToggleLeft, 79);
    EXPECT_EQ(t.look().leftCaption, "<-");
}

TEST(PanelToggles, HideAllInvertsEachPanelAndCaptionsByTheTopPanel)
{
    PanelToggles t;
    t.toggleBottom(); // bottom collapsed, the others expanded
    // toggleAll inverts each panel separately rather than making them agree, so the collapsed
    // bottom opens while the other two close.
    t.toggleAll();
    EXPECT_FALSE(t.bottomCollapsed());
    EXPECT_TRUE(t.leftCollapsed());
    EXPECT_TRUE(t.topCollapsed());
    EXPECT_EQ(t.look().allCaption, "развернуть все панели");
    t.toggleAll();
    EXPECT_TRUE(t.bottomCollapsed());
    EXPECT_FALSE(t.leftCollapsed());
    EXPECT_FALSE(t.topCollapsed());
    EXPECT_EQ(t.look().allCaption, "скрыть все панели");
}

TEST(PanelToggles, PanelsCollapsedFollowsTheLastToggle)
{
    PanelToggles t;
    // panelsCollapsed follows the panel pressed last, not all of them. After left and then bottom
    // it is true; reopening left alone makes it false, even though bottom stays collapsed.
    t.toggleLeft();
    EXPECT_TRUE(t.panelsCollapsed());
    t.toggleBottom();
    EXPECT_TRUE(t.panelsCollapsed());
    t.toggleLeft();
    EXPECT_FALSE(t.panelsCollapsed());
}

// A screen reader hears each toggle by what it will do to which panel, after its own press and after
// the hide-all command alike.
TEST(PanelToggles, ToggleNamesSayWhatTheNextPressDoes)
{
    struct Case {
        const char* name;
        // A pointer to a member function and a pointer to a Look field let one loop run the same
        // steps on each panel.
        void (PanelToggles::*toggle)();
        QString PanelToggles::Look::*toggleName;
        const char* expanded;
        const char* collapsed;
    };
    const Case cases[] = {
        {"bottom", &PanelToggles::toggleBottom, &PanelToggles::Look::bottomToggleName, "Скрыть нижнюю панель",
         "Развернуть нижнюю панель"},
        {"top", &PanelToggles::toggleTop, &PanelToggles::Look::topToggleName, "Скрыть верхнюю панель",
         "Развернуть верхнюю панель"},
        {"left", &PanelToggles::toggleLeft, &PanelToggles::Look::leftToggleName, "Скрыть левую панель",
         "Развернуть левую панель"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelToggles t;
        // A new panel is expanded, so its name offers to hide it.
        EXPECT_EQ(t.look().*c.toggleName, QString::fromUtf8(c.expanded));
        (t.*c.toggle)();
        EXPECT_EQ(t.look().*c.toggleName, QString::fromUtf8(c.collapsed));
        t.toggleAll(); // inverts this panel back
        EXPECT_EQ(t.look().*c.toggleName, QString::fromUtf8(c.expanded));
        (t.*c.toggle)();
        (t.*c.toggle)();
        // After toggleAll and two more presses the panel is expanded again, so the name tracks the
        // panel's state, whichever presses led to it.
        EXPECT_EQ(t.look().*c.toggleName, QString::fromUtf8(c.expanded));
    }
}

} // namespace
