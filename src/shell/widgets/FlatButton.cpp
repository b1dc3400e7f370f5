#include "shell/widgets/FlatButton.h"

#include "shell/widgets/FocusRing.h"

#include <QMouseEvent>
#include <QPointer>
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

// The left button as Qt's buttons take it (down while the pointer is over the button, pressed by a
// release over it), with the look updated rather than repainted; other buttons as Qt takes them.
void FlatButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !hitButton(event->position().toPoint())) {
        QToolButton::mousePressEvent(event);
        return;
    }
    m_held = true;
    setDown(true);
    event->accept();
    emit pressed();
}

void FlatButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_held || !(event->buttons() & Qt::LeftButton)) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    setDown(hitButton(event->position().toPoint()));
    event->accept();
}

void FlatButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_held) {
        QToolButton::mouseReleaseEvent(event);
        return;
    }
    m_held = false;
    const bool pressedHere = isDown() && hitButton(event->position().toPoint());
    setDown(false);
    if (!pressedHere) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointer<FlatButton> guard(this);
    emit released();
    if (guard)
        emit clicked(isChecked());
}

} // namespace kvq
