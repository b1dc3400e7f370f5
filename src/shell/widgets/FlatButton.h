#pragma once

#include <QToolButton>

namespace kvq {

class FocusRing;

// A flat button of the shell's windows: raised under the mouse, reached with Tab and pressed with
// Enter or Space, with a ring only while the keyboard gave it the focus. The style's own mark of
// focus is left off, so the button looks the same to the mouse whatever has the focus.
//
// Qt's buttons draw themselves at once on a press and on a release, before their command runs. In a
// window composed through OpenGL (the book's window, which holds the page view) each of those draws
// composes the whole window, which a machine without a graphics processor does in software: tens
// of milliseconds each before the window that the command opens can show. A flat button's look
// follows at the event loop's next turn instead, as any other change of a control's look does.
class FlatButton : public QToolButton {
    Q_OBJECT
public:
    explicit FlatButton(QWidget* parent = nullptr);

    const FocusRing& focusRing() const { return *m_ring; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    FocusRing* m_ring;
    // The left button went down on the button and is not yet released.
    bool m_held = false;
};

} // namespace kvq
