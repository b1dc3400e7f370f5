#pragma once

#include <QColor>
#include <QEventLoop>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace kvq {

class ErrorReporter;

// A borderless side window: a 2-pixel frame in the window's own colour around a client area of a
// fixed size. Created once at start, hidden, and shown on demand. Optionally it fades in each time
// it is shown; it moves when the reader presses on one of its move surfaces. To the window system it
// is a tool window of its owner: kept above it, without a taskbar entry of its own.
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
    // The longest the owner waits for this window to come on the screen before it draws again.
    static constexpr int OwnerHoldMs = 300;

    // The area inside the frame, where the window's controls go.
    QWidget* client() const { return m_client; }

    // The window this one belongs to. The window system keeps this one above it and leaves this one
    // out of the taskbar; when this one closes, the keyboard goes back to the owner.
    void setOwner(QWidget* owner) { m_owner = owner; }
    QWidget* owner() const { return m_owner; }

    // Shows the window; one that is shown already (behind another window, or minimised) comes to
    // the front with the keyboard, as it was: nothing in it starts again. A window shown anew comes
    // on the screen before its owner draws again (see holdOwner).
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

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setOpacity(int value);
    void tieToOwner();
    void giveKeyboardToOwner();
    void holdOwner();
    void releaseOwner();

    QWidget* m_client;
    QWidget* m_firstFocus = nullptr;
    QPointer<QWidget> m_owner;
    bool m_fades;
    std::optional<QPoint> m_firstPlace;
    bool m_placed = false;
    int m_opacity = 255;
    QTimer m_fadeTimer;
    QEventLoop* m_modalLoop = nullptr;
    // Ends the owner's wait should this window never come on the screen.
    QTimer m_ownerHold;
    // The owner asked to draw while it waited.
    bool m_ownerDrawingHeld = false;
    // The move under way: the press point within the window.
    std::optional<QPoint> m_dragOffset;
};

} // namespace kvq
