#pragma once

#include <QObject>

class QWidget;

namespace kvq {

// Keeps the book's window full screen as the window manager knows it, above the desktop's panels,
// also while one of the book's side windows has the keyboard.
//
// A window manager keeps a full-screen window above the panels while it has the keyboard; xfwm4
// puts it back among the ordinary windows, under the panels, as soon as another window takes the
// keyboard, the window's own side windows too. Under it, while the book has the keyboard in any
// of its windows, its window also asks to stay above the other windows; when the reader goes to
// another application it asks no longer, and that application comes over the book. Other window
// managers keep a full-screen window's side windows with it, and are asked for nothing more: the
// changes of state would only race with their own (Openbox's minimising, for one).
class FullScreenKeeper : public QObject {
    Q_OBJECT
public:
    explicit FullScreenKeeper(QWidget& window);

    // Full screen or not from now on. To be called before each showing of the window (a new window
    // asks for its states when it comes on the screen), or while it is on it.
    void setFullScreen(bool fullScreen);

    // The window has just got the keyboard.
    void activated() { askToStayAbove(true); }

private:
    void askToStayAbove(bool activated);
    static bool lowersFullScreenForSideWindows();

    QWidget& m_window;
    bool m_fullScreen = true;
    // What the window last asked for.
    bool m_above = false;
};

} // namespace kvq
