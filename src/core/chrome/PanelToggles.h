#pragma once

#include <QString>

namespace kvq {

// The three collapsible panels of the main window and the hide-all command. Each toggle inverts its
// own panel; the hide-all command inverts each panel by itself, so panels in different states stay
// in different states. The window applies `look()` after every command.
class PanelToggles {
public:
    static constexpr int StripHeight = 15; // a collapsed top or bottom panel shows only its toggle strip
    static constexpr int BottomHeight = 99;
    static constexpr int TopHeight = 47;
    static constexpr int LeftWidth = 97;
    static constexpr int LeftCollapsedWidth = 18;

    struct Look {
        int bottomHeight = BottomHeight;
        QString bottomCaption = Hide;
        int topHeight = TopHeight;
        int topToggleTop = 32;
        QString topCaption = Hide;
        bool titleControlsVisible = true; // proektname, minbut, closebut
        int leftWidth = LeftWidth;
        int leftToggleLeft = 79;
        QString leftCaption = QStringLiteral("<-");
        bool leftControlsVisible = true; // the feature buttons and the name labels
        QString allCaption = HideAll;
        // What each toggle does next, told to a screen reader: its caption alone does not say which
        // panel it acts on.
        QString bottomToggleName = HideBottom;
        QString topToggleName = HideTop;
        QString leftToggleName = HideLeft;
    };

    void toggleBottom();
    void toggleTop();
    void toggleLeft();
    void toggleAll();

    const Look& look() const { return m_look; }
    bool bottomCollapsed() const { return m_bottomCollapsed; }
    bool topCollapsed() const { return m_topCollapsed; }
    bool leftCollapsed() const { return m_leftCollapsed; }
    bool panelsCollapsed() const { return m_panelsCollapsed; }

    static inline const QString Hide = QStringLiteral("скрыть панель");
    static inline const QString Expand = QStringLiteral("развернуть панель");
    static inline const QString HideAll = QStringLiteral("скрыть все панели");
    static inline const QString ExpandAll = QStringLiteral("развернуть все панели");
    static inline const QString HideBottom = QStringLiteral("Скрыть нижнюю панель");
    static inline const QString ExpandBottom = QStringLiteral("Развернуть нижнюю панель");
    static inline const QString HideTop = QStringLiteral("Скрыть верхнюю панель");
    static inline const QString ExpandTop = QStringLiteral("Развернуть верхнюю панель");
    static inline const QString HideLeft = QStringLiteral("Скрыть левую панель");
    static inline const QString ExpandLeft = QStringLiteral("Развернуть левую панель");

private:
    Look m_look;
    bool m_bottomCollapsed = false;
    bool m_topCollapsed = false;
    bool m_leftCollapsed = false;
    bool m_panelsCollapsed = false; // the new state of the panel toggled last
};

} // namespace kvq
