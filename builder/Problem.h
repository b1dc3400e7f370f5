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

    QString toString() const
    {
        const QString where = line > 0 ? QStringLiteral("%1:%2").arg(file).arg(line) : file;
        return QStringLiteral("%1: %2: %3")
            .arg(where, severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning"),
                 text);
    }
};

} // namespace kvq::builder
