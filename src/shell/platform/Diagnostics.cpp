#include "shell/platform/Diagnostics.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

namespace kvq::platform {

namespace {

void setUnlessSet(const char* name, const QByteArray& value)
{
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, value);
}

} // namespace

bool diagnosticsRequested()
{
    const QByteArray value = qgetenv(DebugVariable);
    return !value.isEmpty() && value != "0";
}

void setUpDiagnostics()
{
    // Rules given here come before the reader's own (QT_LOGGING_RULES, QT_LOGGING_CONF), which win.
    if (diagnosticsRequested()) {
        QLoggingCategory::setFilterRules(QStringLiteral("kvq.*=true"));
        return;
    }
    // Qt's categories (the engine's start-up dump among them), the messages of the libraries Qt wraps
    // and the pages' script console: off. Our own warnings and anything critical stay.
    QLoggingCategory::setFilterRules(
        QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\nkvq.*.warning=true"));
    // The engine's own logging goes straight to the console: fatal errors only. Its child processes
    // take the same switches.
    setUnlessSet("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-logging --log-level=3");
    // The media framework under Qt Multimedia, and the audio server's client library.
    setUnlessSet("GST_DEBUG", "0");
    setUnlessSet("PULSE_LOG", "0");
}

} // namespace kvq::platform
