#pragma once

#include <QColor>
#include <QEventLoop>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace kvq {

class ErrorReporter;

// A borderless side window: a 2-pixel frame in the window's own colour around a client area of a
// fixed size. Created once at start, hidden, and shown on demand. Optionally it fades in each time
// it is shown; it moves when the reader presses on one of its move surfaces. How it relates to the
// book's other windows is decided by whoever listens to its signals (the book's window group).
class ToolWindow : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString caption;
        QColor frame;
        QSize clientSize;
        bool fades = true;
        // Where the window stands the first time it is shown; centred on the screen when unset.
        std::optional<QPoint> firstPlace;
    };
    // Errors of the window's own timer go to `errors`.
    ToolWindow(const Look& look, ErrorReporter& errors, QWidget* parent = nullptr);
    ~ToolWindow() override;

    static constexpr int FrameWidth = 2;
    static constexpr int FadeInterval = 5; // ms
    static constexpr int FadeStep = 15;

    // The area inside the frame, where the window's controls go.
    QWidget* client() const { return m_client; }

    // Shows the window; one that is shown already (behind another window, or minimised) comes to
    // the front with the keyboard, as it was: nothing in it starts again.
    void present();

    // A press with any mouse button on the surface moves the window, as dragging a caption would.
    void addMoveSurface(QWidget* surface);

    // The control that has the keyboard each time the window is shown (the text to type in).
    void setFirstFocus(QWidget* control) { m_firstFocus = control; }

    // Shows the window and waits, with the rest of the shell blocked, until it is hidden again.
    // Asked again while it waits, it comes to the front.
    void showModal();

    // The opacity as a byte, 0 transparent to 255 opaque.
    int opacity() const { return m_opacity; }
    // One step of the fade; the timer calls it every 5 ms while the window is not yet opaque.
    void advanceFade();

signals:
    // A press on a move surface started a move of the window.
    void moveStarted();
    // The window, hidden, is about to be shown.
    void opening();
    // The window is about to reach the window system, which reads its ties to other windows now.
    void aboutToMap();
    // The window has been drawn on the screen.
    void drawn();
    // The window was closed (hidden by the book or the reader, not minimised).
    void closed();

protected:
    // Escape: what closing the window by the keyboard means for it; closes it by default. Runs under
    // the guard.
    virtual void leave() { close(); }

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setOpacity(int value);
    void prepareToShow();

    ErrorReporter& m_errors;
    QWidget* m_client;
    QWidget* m_firstFocus = nullptr;
    bool m_fades;
    std::optional<QPoint> m_firstPlace;
    bool m_placed = false;
    int m_opacity = 255;
    QTimer m_fadeTimer;
    QEventLoop* m_modalLoop = nullptr;
    // The move under way: the press point within the window.
    std::optional<QPoint> m_dragOffset;
};

} // namespace kvq
