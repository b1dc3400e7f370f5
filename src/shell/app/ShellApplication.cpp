#include "shell/app/ShellApplication.h"

#include "core/platform/Error.h"
#include "shell/widgets/MessageBox.h"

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
    // Above the window the reader is dealing with: a modal one first (a side window, another
    // message), then the active one, and while none is active (the start) the main window.
    QWidget* raiser = activeModalWidget();
    if (!raiser)
        raiser = activeWindow();
    if (!raiser)
        raiser = m_mainWindow;
    MessageBox::tell(raiser, text, QMessageBox::Critical);
}

void ShellApplication::requestTerminate()
{
    m_terminateRequested = true;
    // exit(), not quit(): quitting would close the windows and so run the close phase.
    QMetaObject::invokeMethod(
        this, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace kvq
