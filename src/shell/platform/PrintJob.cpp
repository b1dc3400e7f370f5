/*
 * Connects printing to the print system. The default destination and job submission go through the
 * CupsLibrary singleton, while the page size comes from QPrinterInfo. submit passes copies and
 * page ranges as job options only when they differ from printing everything once.
 */
#include "shell/platform/PrintJob.h"

#include "shell/platform/CupsLibrary.h"

#include <QFile>
#include <QPrinterInfo>

namespace kvq::platform {

QByteArray PrintJob::defaultDestination()
{
    return CupsLibrary::instance().defaultDestination();
}

QPageSize PrintJob::pageSize(const QByteArray& destination)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromLocal8Bit(destination));
    return info.isNull() ? QPageSize() : info.defaultPageSize();
}

bool PrintJob::submit(const QByteArray& destination, const QString& pdfPath, const QString& title,
                      QString* reason, const PrintChoice& choice, QString* readerReason)
{
    const CupsLibrary& cups = CupsLibrary::instance();
    QList<std::pair<QByteArray, QByteArray>> options;
    // A value of 1 or less adds no option, so the destination's default copy count applies.
    if (choice.copies > 1)
        options.append({QByteArrayLiteral("copies"), QByteArray::number(choice.copies)});
    if (!choice.pageRanges.isEmpty())
        options.append({QByteArrayLiteral("page-ranges"), choice.pageRanges});
    // A non-zero return from printFile counts as the job being accepted.
    if (cups.printFile(destination, QFile::encodeName(pdfPath), title.toUtf8(), options) != 0)
        return true;
    if (reason)
        *reason = QStringLiteral("printer %1 refused the job (%2)")
                      .arg(QString::fromLocal8Bit(destination), cups.lastError());
    if (readerReason)
        *readerReason =
            QStringLiteral("%1 («%2»)").arg(cups.lastErrorForReader(), QString::fromLocal8Bit(destination));
    return false;
}

} // namespace kvq::platform
