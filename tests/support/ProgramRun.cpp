/*
 * Runs an external program and collects its merged output and exit code, and on top of that turns
 * a PDF into text through pdftotext, with nullopt when the file is absent or pdftotext fails.
 */
#include "support/ProgramRun.h"

#include <QFileInfo>
#include <QProcess>

namespace kvq::test {

ProgramRun runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits at most 30 seconds; exitCode becomes -1 unless the process ended normally.
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

std::optional<QString> pdfText(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const ProgramRun text =
        runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, "-"});
    if (text.exitCode != 0)
        return std::nullopt;
    return text.output;
}

} // namespace kvq::test
