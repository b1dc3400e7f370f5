#include "shell/app/ShellApplication.h"

#include "core/platform/Error.h"

#include <QMessageBox>

namespace kvq {

ShellApplication::ShellApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ShellApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    guarded(*this, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void ShellApplication::report(const QString& text)
{
    QMessageBox::critical(activeWindow(), applicationDisplayName(), text);
}

void ShellApplication::requestTerminate()
{
    m_terminateRequested = true;
    // exit(), not quit(): quitting would close the windows and so run the close phase.
    QMetaObject::invokeMethod(
        this, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace kvq
