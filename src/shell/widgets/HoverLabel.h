#pragma once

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
};

} // namespace kvq
