#pragma once

#include "shell/windows/FullScreenKeeper.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace kvq {

class ToolWindow;

// The book's windows as one application, and the one place that decides how they relate: the main
// window and the side windows that belong to it.
// - A side window stands above the main window, off the taskbar, and hands the keyboard back to the
//   main window when it closes.
// - While a side window opens, the main window's drawing waits until the side window is drawn.
// - When the main window is minimised, by the shell or by the window manager, every side window
//   shown goes with it; when it comes back, by whatever means, each comes back where it stood.
// - The main window is full screen, above the desktop's panels, or windowed at the reader's toggle.
// - When the main window closes, every side window closes with it.
class WindowGroup : public QObject {
    Q_OBJECT
public:
    WindowGroup(QWidget& mainWindow, const QList<ToolWindow*>& sideWindows);

    // The longest the main window waits for an opening side window to come on the screen before it
    // draws again.
    static constexpr int DrawingHoldMs = 300;

    // Shows the main window, full screen unless the reader made it windowed.
    void showMainWindow();

    bool windowedMode() const { return m_windowed; }
    // Between full screen and a window with the window system's frame, a little smaller than the
    // screen. The book is not started again: the page shown stays.
    void toggleWindowedMode();

    // Closes every side window: none outlives the book, and none waits on for an answer.
    void closeAll();

    // Brings the book back from a minimise and to the front, with the side window it waits on.
    void bringForward();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tie(ToolWindow& window);
    void holdDrawing(ToolWindow& window);
    void releaseDrawing();
    void giveKeyboardBack(ToolWindow& window);
    void mainMinimised();
    void mainRestored();
    void keepKeyboard();
    void keepSideWindowsAbove();

    QWidget& m_main;
    QList<ToolWindow*> m_sideWindows;
    FullScreenKeeper m_fullScreen;
    bool m_windowed = false;
    // The side window the main window's drawing waits for, and whether the main window asked to
    // draw meanwhile.
    QPointer<ToolWindow> m_drawingFor;
    bool m_drawingHeld = false;
    QTimer m_drawingHold;
    // The side windows that were shown when the main window went; the one that had the keyboard
    // (a modal one always) comes back on top of them and gets it again.
    QList<QPointer<ToolWindow>> m_away;
    QPointer<ToolWindow> m_active;
    // The window that had the keyboard when each side window opened.
    QHash<ToolWindow*, QPointer<QWidget>> m_cameFrom;
};

} // namespace kvq
