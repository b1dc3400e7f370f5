/*
 * Frames a fixed-size client widget in a solid palette colour, and runs showModal as a nested
 * event loop that hideEvent ends.
 */
#include "tools/ToolWindow.h"

#include <QPalette>

namespace kvq {

ToolWindow::ToolWindow(const QString& caption, const QColor& frame, QSize clientSize, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_client(new QWidget(this))
{
    setWindowTitle(caption);
    setAutoFillBackground(true);
    QPalette framePalette = palette();
    framePalette.setColor(QPalette::Window, frame);
    setPalette(framePalette);
    // FrameWidth on each side: a 324×175 client gives a 328×179 window.
    setFixedSize(clientSize + QSize(2 * FrameWidth, 2 * FrameWidth));
    m_client->setGeometry(FrameWidth, FrameWidth, clientSize.width(), clientSize.height());
}

void ToolWindow::showModal()
{
    // A second call while the loop runs returns at once instead of nesting another loop.
    if (m_modalLoop)
        return; // already waiting on this window
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_modalLoop = &loop;
    show();
    raise();
    activateWindow();
    loop.exec();
    m_modalLoop = nullptr;
    // Reset once the loop ends, so a later plain show() is not modal.
    setWindowModality(Qt::NonModal);
}

void ToolWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_modalLoop)
        m_modalLoop->quit();
}

} // namespace kvq
