#pragma once

#include "core/lifecycle/RunControl.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace kvq {

// The application object. Errors that escape an event handler end that handler only: their text
// is shown in a message box and the shell keeps running.
class ShellApplication : public QApplication, public RunControl {
    Q_OBJECT
public:
    ShellApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
    void report(const QString& text) override;
    // The window an error's message belongs to when no other window of the book is active: the
    // main window, also during its show phase, when no window is active yet.
    void setMainWindow(QWidget* window) { m_mainWindow = window; }

    void requestTerminate() override;
    bool terminateRequested() const override { return m_terminateRequested; }
    void requestRestart() override { m_restartRequested = true; }
    bool restartRequested() const override { return m_restartRequested; }

private:
    bool m_terminateRequested = false;
    bool m_restartRequested = false;
    QPointer<QWidget> m_mainWindow;
};

} // namespace kvq
