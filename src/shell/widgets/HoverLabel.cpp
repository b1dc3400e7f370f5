#include "shell/widgets/HoverLabel.h"

#include "shell/widgets/FocusRing.h"
#include "shell/widgets/PressableLabelAccessible.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace kvq {

HoverLabel::HoverLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // Before a screen reader first asks about the label, which it may do while the label is made.
    PressableLabelAccessible::offer();
    setTextFormat(Qt::PlainText); // it shows the reader's name, which is no markup
    setMouseTracking(true);
    FocusRing::attach(this, [this] { press(); });
}

void HoverLabel::setColours(const QColor& normal, const QColor& hover)
{
    m_normal = normal;
    m_hover = hover;
    setTextColour(normal);
}

void HoverLabel::press()
{
    emit clicked();
}

void HoverLabel::setTextColour(const QColor& colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

// Always drawn as the one plain line it is. A label the keyboard has reached lays its text out as a
// document instead, and cuts off whatever the face draws above the document's line: the marks of Ё
// and Й in a name.
void HoverLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), text(), foregroundRole());
}

void HoverLabel::mouseMoveEvent(QMouseEvent* event)
{
    setTextColour(m_hover);
    QLabel::mouseMoveEvent(event);
}

void HoverLabel::leaveEvent(QEvent* event)
{
    setTextColour(m_normal);
    QLabel::leaveEvent(event);
}

void HoverLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace kvq
