/*
 * Runs every event delivery through guarded, so an error escaping a handler ends only that handler
 * and reaches report. requestTerminate records the request and ends the loop later.
 */
#include "app/ShellApplication.h"

#include "platform/Error.h"

#include <QMessageBox>

namespace kvq {

ShellApplication::ShellApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ShellApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    // handled is assigned only after QApplication::notify returns, so it stays false when the
    // handler raised.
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
    // The quit is posted to the event loop, so the handler calling this finishes before the loop
    // stops.
    QMetaObject::invokeMethod(this, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace kvq
