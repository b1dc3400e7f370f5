#include "DesktopHandlers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

// GIO's headers name struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace kvq::test {

namespace {

QString safe(const QString& mimeType)
{
    // Makes a MIME type usable in a file name: "text/html" becomes "text-html".
    QString name = mimeType;
    name.replace(u'/', u'-');
    return name;
}

QString desktopId(DesktopHandlers::Program program, const QString& mimeType)
{
    // Any program other than Recorder gets "broken"; set calls this only for Recorder and Broken.
    const char* kind = program == DesktopHandlers::Program::Recorder ? "recorder" : "broken";
    return QStringLiteral("kvq-%1-%2.desktop").arg(QLatin1String(kind), safe(mimeType));
}

void writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}

// The default the desktop gives for the type, as its desktop file id; empty for none.
QString currentDefault(const QString& mimeType)
{
    GAppInfo* application = g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE);
    if (!application)
        return {};
    const QString id = QString::fromUtf8(g_app_info_get_id(application));
    g_object_unref(application);
    return id;
}

} // namespace

DesktopHandlers::DesktopHandlers()
{
    // The constructor replaces the XDG search paths for the whole process, so it refuses to run
    // outside the sandbox.
    const QString sandbox = qEnvironmentVariable("KVQ_TEST_SANDBOX");
    if (sandbox.isEmpty())
        qFatal("desktop handlers are registered only in a sandbox: run the test through tests/run-isolated");
    m_root.setPath(sandbox + QStringLiteral("/desktop"));
    for (const char* folder : {"system-data", "system-config", "bin", "records"})
        m_root.mkpath(QString::fromLatin1(folder));
    // Programs installed on this computer must not answer for the test's types.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_root.filePath(QStringLiteral("system-data"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_root.filePath(QStringLiteral("system-config"))));
    m_applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    m_mimeapps = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list");
    QDir().mkpath(m_applications);
    // mimeapps.list is written later by writeDefaults, which needs its folder to exist.
    QDir().mkpath(QFileInfo(m_mimeapps).path());
}

QString DesktopHandlers::recordsFolder(const QString& mimeType) const
{
    return m_root.filePath(QStringLiteral("records/") + safe(mimeType));
}

void DesktopHandlers::set(const QString& mimeType, Program program)
{
    // Both possible registrations are removed first, so switching from Recorder to Broken leaves
    // only one .desktop file for the type.
    for (Program registered : {Program::Recorder, Program::Broken})
        QFile::remove(m_applications + u'/' + desktopId(registered, mimeType));
    m_defaults.remove(mimeType);

    if (program != Program::None) {
        const QString id = desktopId(program, mimeType);
        // chopped(8) drops ".desktop", giving a script such as bin/kvq-recorder-text-html.
        const QString script = m_root.filePath(QStringLiteral("bin/") + id.chopped(8));
        const QString records = recordsFolder(mimeType);
        QDir().mkpath(records);
        // A recorder writes the arguments last, so a record that is there is whole.
        QByteArray body = program == Program::Recorder
                              ? QByteArrayLiteral("#!/bin/sh\n"
                                                  "record=$(mktemp 'RECORDS/launch.XXXXXX')\n"
                                                  "cp -- \"$1\" \"$record.content\"\n"
                                                  "printf '%s\\0' \"$@\" > \"$record.part\"\n"
                                                  "mv \"$record.part\" \"$record.args\"\n")
                              : QByteArrayLiteral("#!/nonexistent/interpreter\nexit 0\n");
        // The placeholder in the script becomes the folder for this type, so each type's launches
        // are kept apart.
        body.replace("RECORDS", QFile::encodeName(records));
        writeFile(script, body,
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::ExeGroup);
        // %f passes the single file that was opened as the script's first argument, and the
        // recorder copies that file.
        writeFile(m_applications + u'/' + id, "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() +
                                                  "\nExec=\"" + QFile::encodeName(script) +
                                                  "\" %f\nMimeType=" + mimeType.toUtf8() + ";\n");
        m_defaults.insert(mimeType, id);
    }
    writeDefaults();
    // For None the expected id is empty, which is what currentDefault returns when GIO has no
    // program for the type.
    waitForDefault(mimeType, m_defaults.value(mimeType));
}

void DesktopHandlers::writeDefaults() const
{
    QByteArray list = "[Default Applications]\n";
    // The whole list is rewritten from m_defaults every time, so the defaults already registered
    // for other types stay in place.
    for (auto it = m_defaults.cbegin(); it != m_defaults.cend(); ++it)
        list += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    writeFile(m_mimeapps, list);
}

// The desktop notices new registrations through file monitors, which report from the main loop.
void DesktopHandlers::waitForDefault(const QString& mimeType, const QString& id) const
{
    const QDeadlineTimer deadline(20000);
    while (currentDefault(mimeType) != id) {
        if (deadline.hasExpired())
            qFatal("the desktop did not take %s as the program for %s", qPrintable(id), qPrintable(mimeType));
        // Runs every pending GLib event without blocking, then sleeps briefly; the loop gives up
        // with qFatal after 20 s.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        QThread::msleep(20);
    }
}

QList<DesktopHandlers::Launch> DesktopHandlers::launches(const QString& mimeType) const
{
    QList<Launch> found;
    const QDir records(recordsFolder(mimeType));
    // Only finished records are listed: a record still being written exists as .part, not .args.
    for (const QString& name : records.entryList({QStringLiteral("*.args")}, QDir::Files)) {
        QFile args(records.filePath(name));
        // chopped(5) drops ".args", so the content file has the same random stem.
        QFile content(records.filePath(name.chopped(5) + QStringLiteral(".content")));
        if (!args.open(QIODevice::ReadOnly))
            continue;
        Launch launch;
        for (const QByteArray& argument : args.readAll().split('\0'))
            launch.arguments << QFile::decodeName(argument);
        // Each argument ends in a NUL, so the split leaves one empty piece after the last
        // argument.
        launch.arguments.removeLast(); // after the last argument's terminator
        if (content.open(QIODevice::ReadOnly))
            launch.content = content.readAll();
        found << launch;
    }
    return found;
}

qsizetype DesktopHandlers::waitForLaunches(const QString& mimeType, qsizetype count) const
{
    const QDeadlineTimer deadline(20000);
    qsizetype seen = launches(mimeType).size();
    // On timeout the count seen so far is returned instead of failing, so the test makes the
    // comparison itself.
    while (seen < count && !deadline.hasExpired()) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        QThread::msleep(20);
        seen = launches(mimeType).size();
    }
    return seen;
}

} // namespace kvq::test
