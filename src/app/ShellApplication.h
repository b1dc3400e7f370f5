#pragma once

#include "platform/ErrorReporter.h"

#include <QApplication>

namespace kvq {

// The application object. Errors that escape an event handler end that handler only: their text
// is shown in a message box and the shell keeps running.
class ShellApplication : public QApplication, public ErrorReporter {
    Q_OBJECT
public:
    ShellApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
    void report(const QString& text) override;

    // Ends the message loop when it next takes a message; the main window's close phase does not run.
    void requestTerminate();
    bool terminateRequested() const { return m_terminateRequested; }

private:
    bool m_terminateRequested = false;
};

} // namespace kvq
