#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kvq::test {

struct ProgramRun {
    int exitCode = -1; // -1 when the program crashed
    QString output;    // its standard output and error, merged, as UTF-8
};

// Runs a program of the system to its end, for at most 30 seconds.
ProgramRun runProgram(const QString& program, const QStringList& arguments);

// The text of a complete PDF file; none while it is missing or still being written (pdftotext
// reads only a whole one).
std::optional<QString> pdfText(const QString& path);

} // namespace kvq::test
