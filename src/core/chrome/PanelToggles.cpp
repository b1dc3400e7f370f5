#include "core/chrome/PanelToggles.h"

namespace kvq {

void PanelToggles::nizbutClick()
{
    m_bottomCollapsed = !m_bottomCollapsed;
    m_panelsCollapsed = m_bottomCollapsed;
    m_look.nizpanelHeight = m_bottomCollapsed ? StripHeight : BottomHeight;
    m_look.nizbutCaption = m_bottomCollapsed ? Expand : Hide;
}

void PanelToggles::topbutClick()
{
    m_topCollapsed = !m_topCollapsed;
    m_panelsCollapsed = m_topCollapsed;
    m_look.toppanelHeight = m_topCollapsed ? StripHeight : TopHeight;
    // Expanded again, the strip sits at 40, not where it was designed: only its upper 7 pixels show.
    m_look.topbutTop = m_topCollapsed ? 0 : 40;
    m_look.topbutCaption = m_topCollapsed ? Expand : Hide;
    m_look.titleControlsVisible = !m_topCollapsed;
}

void PanelToggles::leftpanel2Click()
{
    m_leftCollapsed = !m_leftCollapsed;
    m_panelsCollapsed = m_leftCollapsed;
    m_look.leftpanelWidth = m_leftCollapsed ? LeftCollapsedWidth : LeftWidth;
    m_look.leftpanel2Left = m_leftCollapsed ? 0 : 79;
    m_look.leftpanel2Caption = m_leftCollapsed ? QStringLiteral("->") : QStringLiteral("<-");
    m_look.leftControlsVisible = !m_leftCollapsed;
}

void PanelToggles::N1Click()
{
    nizbutClick();
    leftpanel2Click();
    topbutClick();
    m_look.N1Caption = m_panelsCollapsed ? ExpandAll : HideAll;
}

} // namespace kvq
