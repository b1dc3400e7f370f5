#pragma once

#include <QToolButton>

namespace kvq {

class FocusRing;

// A flat button of the shell's windows: raised under the mouse, reached with Tab and pressed with
// Enter or Space, with a ring only while the keyboard gave it the focus. The style's own mark of
// focus is left off, so the button looks the same to the mouse whatever has the focus.
class FlatButton : public QToolButton {
    Q_OBJECT
public:
    explicit FlatButton(QWidget* parent = nullptr);

    const FocusRing& focusRing() const { return *m_ring; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing* m_ring;
};

} // namespace kvq
