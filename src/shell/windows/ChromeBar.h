#pragma once

#include "core/chrome/PanelToggles.h"

#include <QFrame>
#include <QList>

class QToolButton;

namespace kvq {

// A bar of the main window's frame: a panel in one colour with its controls and the strip that folds
// it. A right click on the bar or on its strip brings the panel menu.
class ChromeBar : public QFrame {
    Q_OBJECT
public:
    // The controls Tab goes through, in their order.
    virtual QList<QWidget*> keyboardControls() const = 0;
    // Shows the bar folded or open, as the panel toggles have it now.
    virtual void applyLook(const PanelToggles::Look& look) = 0;

signals:
    void toggleClicked();
    void panelMenuRequested(const QPoint& globalAt);

protected:
    ChromeBar(QWidget* parent, const QString& name, const QColor& colour, const QString& accessibleName);
    // The strip that folds the bar: its clicks are the bar's toggleClicked(), its right click the
    // panel menu.
    void setToggle(QToolButton* toggle);
    // A right click on the control brings the panel menu, as one on the bar does.
    void offerPanelMenu(QWidget* control);
};

} // namespace kvq
