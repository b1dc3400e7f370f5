#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace kvq {

class ToolWindow;

// The book's windows as one application: the main window and the side windows that belong to it.
// When the main window is minimised, by the shell or by the window manager, every side window
// shown goes with it; when the main window comes back, by whatever means (the taskbar, switching
// windows, the window manager's activation), each of them comes back where it stood, above it.
class WindowGroup : public QObject {
    Q_OBJECT
public:
    WindowGroup(QWidget& mainWindow, const QList<ToolWindow*>& sideWindows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mainMinimised();
    void mainRestored();

    QWidget& m_main;
    QList<ToolWindow*> m_sideWindows;
    // The side windows that were shown when the main window went; the one that had the keyboard
    // (a modal one always) comes back on top of them and gets it again.
    QList<QPointer<ToolWindow>> m_away;
    QPointer<ToolWindow> m_active;
};

} // namespace kvq
