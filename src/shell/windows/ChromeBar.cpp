/*
 * Base of the main window's coloured bars: it colours and names the frame, and turns right clicks
 * on the bar and on its folding strip into panelMenuRequested() at a screen position.
 */
#include "shell/windows/ChromeBar.h"

#include "shell/widgets/ControlBuilders.h"

#include <QToolButton>

namespace kvq {

ChromeBar::ChromeBar(QWidget* parent, const QString& name, const QColor& colour,
                     const QString& accessibleName)
    : QFrame(parent)
{
    setObjectName(name);
    controls::setBackground(this, colour);
    // The window places its bars (MainWindow::layoutPanels); until then a bar takes no room.
    setGeometry({});
    setAccessibleName(accessibleName);
    offerPanelMenu(this);
}

void ChromeBar::setToggle(QToolButton* toggle)
{
    connect(toggle, &QToolButton::clicked, this, &ChromeBar::toggleClicked);
    offerPanelMenu(toggle);
}

void ChromeBar::offerPanelMenu(QWidget* control)
{
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in the control's own coordinates and is mapped to the screen, so one
    // handler serves the bar and its strip alike.
    connect(control, &QWidget::customContextMenuRequested, this,
            [this, control](const QPoint& at) { emit panelMenuRequested(control->mapToGlobal(at)); });
}

} // namespace kvq
