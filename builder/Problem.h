#pragma once

#include <QString>

namespace kvq::builder {

// One finding of the checks, said as "file:line: error|warning: text".
struct Problem {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Warning;
    QString file; // as the author knows it: the name within the edition folder
    int line = 0; // 0 when the problem is about the file as a whole
    QString text;
    // A short name of the kind of finding ("dead-link"), by which an author accepts one; empty for
    // the findings no edition can keep.
    QString code;

    QString toString() const { return toString(severity == Severity::Error); }
    // As printed where it stops the build (an error, or any finding under --strict).
    QString toString(bool blocking) const
    {
        const QString where = line > 0 ? QStringLiteral("%1:%2").arg(file).arg(line) : file;
        return QStringLiteral("%1: %2: %3%4")
            .arg(where, blocking ? QStringLiteral("error") : QStringLiteral("warning"), text,
                 code.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(code));
    }
};

} // namespace kvq::builder
