#pragma once

#include <QAccessible>
#include <QColor>
#include <QLabel>

namespace kvq {

// A label that takes clicks and changes its text colour while the mouse is over it, as the links of
// the shell's windows do. The keyboard reaches it as it reaches a button (FocusRing).
class HoverLabel : public QLabel {
    Q_OBJECT
public:
    HoverLabel(const QString& text, QWidget* parent = nullptr);

    void setColours(const QColor& normal, const QColor& hover);
    // What a screen reader presents the label as: a link (as it looks), or a button, named by its
    // text.
    void setPressRole(QAccessible::Role role) { m_pressRole = role; }
    QAccessible::Role pressRole() const { return m_pressRole; }
    // As a click does.
    void press();
    void setTextColour(const QColor& colour);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_normal = Qt::black;
    QColor m_hover = Qt::black;
    QAccessible::Role m_pressRole = QAccessible::Link;
};

} // namespace kvq
