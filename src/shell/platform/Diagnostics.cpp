#include "shell/platform/Diagnostics.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>
#include <glib.h>

namespace kvq::platform {

namespace {

// The C libraries under the audio greeting and the storage (GStreamer, GLib, libgsf) report through GLib,
// which prints to the console itself.
Q_LOGGING_CATEGORY(glibLog, "glib")

// Hands a GLib message to Qt's logging, so the same rules decide whether it prints.
void forwardGLibMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    const QString text =
        QString::fromUtf8(domain ? domain : "GLib") + QStringLiteral(": ") + QString::fromUtf8(message);
    if (level & G_LOG_LEVEL_ERROR)
        qCCritical(glibLog).noquote() << text;
    else if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
        qCWarning(glibLog).noquote() << text;
    else if (level & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO))
        qCInfo(glibLog).noquote() << text;
    else
        qCDebug(glibLog).noquote() << text;
}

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
    // The media framework under the audio greeting, and the audio server's client library.
    setUnlessSet("GST_DEBUG", "0");
    setUnlessSet("PULSE_LOG", "0");
    // What those libraries report through GLib (a media framework's failed assertion, say) goes by
    // the rules above, under the category "glib".
    g_log_set_default_handler(forwardGLibMessage, nullptr);
}

} // namespace kvq::platform
