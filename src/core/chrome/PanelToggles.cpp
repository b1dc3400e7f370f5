/*
 * Each toggle flips one panel's flag and rewrites only that panel's fields of Look.
 * m_panelsCollapsed takes the new state of whichever panel was toggled last, and toggleAll reads
 * it for its own caption.
 */
#include "core/chrome/PanelToggles.h"

namespace kvq {

void PanelToggles::toggleBottom()
{
    m_bottomCollapsed = !m_bottomCollapsed;
    // This overwrites whatever another panel's toggle recorded here.
    m_panelsCollapsed = m_bottomCollapsed;
    m_look.bottomHeight = m_bottomCollapsed ? StripHeight : BottomHeight;
    m_look.bottomCaption = m_bottomCollapsed ? Expand : Hide;
    m_look.bottomToggleName = m_bottomCollapsed ? ExpandBottom : HideBottom;
}

void PanelToggles::toggleTop()
{
    m_topCollapsed = !m_topCollapsed;
    m_panelsCollapsed = m_topCollapsed;
    m_look.topHeight = m_topCollapsed ? StripHeight : TopHeight;
    // Expanded again, the strip sits at 40, not where it was designed: only its upper 7 pixels show.
    m_look.topToggleTop = m_topCollapsed ? 0 : 40;
    m_look.topCaption = m_topCollapsed ? Expand : Hide;
    m_look.topToggleName = m_topCollapsed ? ExpandTop : HideTop;
    m_look.titleControlsVisible = !m_topCollapsed;
}

void PanelToggles::toggleLeft()
{
    m_leftCollapsed = !m_leftCollapsed;
    m_panelsCollapsed = m_leftCollapsed;
    m_look.leftWidth = m_leftCollapsed ? LeftCollapsedWidth : LeftWidth;
    // The toggle strip moves to the bar's left edge when collapsed and back to 79 when expanded.
    m_look.leftToggleLeft = m_leftCollapsed ? 0 : 79;
    m_look.leftCaption = m_leftCollapsed ? QStringLiteral("->") : QStringLiteral("<-");
    m_look.leftControlsVisible = !m_leftCollapsed;
    m_look.leftToggleName = m_leftCollapsed ? ExpandLeft : HideLeft;
}

void PanelToggles::toggleAll()
{
    // The top panel is toggled last, so the hide-all caption follows its new state. Example: with
    // only the bottom collapsed, toggleAll expands the bottom and collapses the left and the top;
    // the top is now collapsed, so the caption becomes ExpandAll.
    toggleBottom();
    toggleLeft();
    toggleTop();
    m_look.allCaption = m_panelsCollapsed ? ExpandAll : HideAll;
}

} // namespace kvq
