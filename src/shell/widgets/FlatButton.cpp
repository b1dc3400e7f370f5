#include "shell/widgets/FlatButton.h"

#include "shell/widgets/FocusRing.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace kvq {

FlatButton::FlatButton(QWidget* parent)
    : QToolButton(parent), m_ring(FocusRing::attach(this, [this] { click(); }))
{
    setAutoRaise(true);
}

void FlatButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.state &= ~QStyle::State_HasFocus;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

} // namespace kvq
