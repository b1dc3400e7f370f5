#include "shell/widgets/FocusRing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace kvq {

namespace {

bool isPress(const QKeyEvent& key, bool spacePresses)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter ||
           (spacePresses && key.key() == Qt::Key_Space);
}

} // namespace

FocusRing* FocusRing::attach(QWidget* control, std::function<void()> press)
{
    return new FocusRing(control, std::move(press));
}

FocusRing::FocusRing(QWidget* control, std::function<void()> press)
    : QObject(control), m_control(control), m_press(std::move(press))
{
    // Tab reaches the control; a click does not take the focus from where the reader left it.
    control->setFocusPolicy(Qt::TabFocus);
    control->installEventFilter(this);
}

bool FocusRing::shown() const
{
    return m_byKeyboard && m_control->hasFocus();
}

void FocusRing::setByKeyboard(bool byKeyboard)
{
    if (byKeyboard == m_byKeyboard)
        return;
    m_byKeyboard = byKeyboard;
    // While the ring shows, every mouse press of the application is watched, to take it away.
    if (byKeyboard)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    m_control->update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control)
        return controlEvent(event);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        setByKeyboard(false);
    return false;
}

// Called for the control's events, from the application's filter while the ring shows and from the
// control's own otherwise; handling one twice changes nothing, and what is taken here goes no
// further.
bool FocusRing::controlEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            setByKeyboard(event->type() == QEvent::FocusIn);
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            // The focus leaves with a window, a menu or a message and comes back as it was.
            m_control->update();
            break;
        default:
            setByKeyboard(false);
            break;
        }
        return false;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool spacePresses = !qobject_cast<QAbstractButton*>(m_control); // buttons take it themselves
        if (!isPress(*key, spacePresses))
            return false;
        if (!key->isAutoRepeat() && m_press)
            m_press();
        return true;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        return isPress(*key, !qobject_cast<QAbstractButton*>(m_control));
    }
    case QEvent::Paint:
        if (!shown())
            return false;
        paintOver(event);
        return true;
    default:
        return false;
    }
}

// The control paints itself first, then the ring goes over its edge.
void FocusRing::paintOver(QEvent* paint)
{
    QObject* control = m_control;
    control->event(paint);
    QPainter painter(m_control);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(m_control->palette().color(QPalette::Active, QPalette::Highlight), Width));
    painter.setBrush(Qt::NoBrush);
    const qreal half = Width / 2.0;
    painter.drawRect(QRectF(m_control->rect()).adjusted(half, half, -half, -half));
}

} // namespace kvq
