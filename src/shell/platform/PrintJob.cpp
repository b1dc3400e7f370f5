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
                      QString* reason)
{
    const CupsLibrary& cups = CupsLibrary::instance();
    if (cups.printFile(destination, QFile::encodeName(pdfPath), title.toUtf8()) != 0)
        return true;
    if (reason)
        *reason = QStringLiteral("printer %1 refused the job (%2)")
                      .arg(QString::fromLocal8Bit(destination), cups.lastError());
    return false;
}

} // namespace kvq::platform
