#include "shell/platform/PrintJob.h"

#include <QFile>
#include <QPrinterInfo>
#include <cups/cups.h>

namespace kvq::platform {

QByteArray PrintJob::defaultDestination()
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    QByteArray name(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

QPageSize PrintJob::pageSize(const QByteArray& destination)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromLocal8Bit(destination));
    return info.isNull() ? QPageSize() : info.defaultPageSize();
}

bool PrintJob::submit(const QByteArray& destination, const QString& pdfPath, const QString& title,
                      QString* reason)
{
    const int job =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, destination.constData(), QFile::encodeName(pdfPath).constData(),
                       title.toUtf8().constData(), 0, nullptr);
    if (job != 0)
        return true;
    if (reason)
        *reason =
            QStringLiteral("printer %1 refused the job (%2)")
                .arg(QString::fromLocal8Bit(destination), QString::fromLocal8Bit(cupsLastErrorString()));
    return false;
}

} // namespace kvq::platform
