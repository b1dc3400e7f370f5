#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kvq::test {

// Programs registered with the desktop for documents of a MIME type, the way a desktop registers
// them: a .desktop file in $XDG_DATA_HOME/applications made the default in
// $XDG_CONFIG_HOME/mimeapps.list. The system's own registrations are hidden, so that only what a
// test registers counts. Make the one instance before anything asks the desktop for a program.
class DesktopHandlers {
public:
    enum class Program {
        None,     // nothing registered for the type
        Recorder, // records every launch: its arguments and the content of the file it was given
        Broken,   // registered, but its interpreter is missing, so it cannot run
    };
    struct Launch {
        QStringList arguments;
        QByteArray content; // of the first argument, read when the program ran
    };

    DesktopHandlers();

    // Registers the program for the type and waits until the desktop answers with it.
    void set(const QString& mimeType, Program program);

    // The recorder's launches for the type so far, in no particular order.
    QList<Launch> launches(const QString& mimeType) const;
    // Waits (at most 20 s) until the recorder has seen `count` launches; returns how many it saw.
    qsizetype waitForLaunches(const QString& mimeType, qsizetype count) const;

private:
    QString recordsFolder(const QString& mimeType) const;
    void writeDefaults() const;
    void waitForDefault(const QString& mimeType, const QString& desktopId) const;

    QDir m_root;
    QString m_applications;
    QString m_mimeapps;
    QMap<QString, QString> m_defaults; // MIME type -> desktop file id
};

} // namespace kvq::test
