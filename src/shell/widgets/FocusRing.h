#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace kvq {

// Makes a control one the reader reaches with Tab and Shift+Tab and presses with Enter (and with
// Space, where the control does not take Space itself), and draws a ring round it while it holds
// a focus the keyboard gave it. A control focused any other way shows no ring, and a press of a
// mouse button anywhere takes the ring away: to a reader with a mouse, the window looks as it always
// did.
class FocusRing : public QObject {
    Q_OBJECT
public:
    // The ring lives as long as the control. `press` is what Enter does on it.
    static FocusRing* attach(QWidget* control, std::function<void()> press);

    // Whether the ring is drawn now.
    bool shown() const;

    static constexpr int Width = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusRing(QWidget* control, std::function<void()> press);
    bool controlEvent(QEvent* event);
    void setByKeyboard(bool byKeyboard);
    void paintOver(QEvent* paint);

    QWidget* m_control;
    std::function<void()> m_press;
    bool m_byKeyboard = false;
};

} // namespace kvq
