#pragma once

#include <QColor>
#include <QEventLoop>
#include <QWidget>

namespace kvq {

// A borderless side window: a 2-pixel frame in the window's own colour around a client area of a
// fixed size. Created once at start, hidden, and shown on demand.
class ToolWindow : public QWidget {
    Q_OBJECT
public:
    ToolWindow(const QString& caption, const QColor& frame, QSize clientSize, QWidget* parent = nullptr);

    static constexpr int FrameWidth = 2;

    // The area inside the frame, where the window's controls go.
    QWidget* client() const { return m_client; }

    // Shows the window and waits, with the rest of the shell blocked, until it is hidden again.
    void showModal();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_client;
    QEventLoop* m_modalLoop = nullptr;
};

} // namespace kvq
