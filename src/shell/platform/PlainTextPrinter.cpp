#include "shell/platform/PlainTextPrinter.h"

#include "shell/platform/CupsLibrary.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QTextDocument>

namespace kvq::platform {

namespace {

bool failed(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

// Page by page, without the page numbers a document adds when it paginates itself: a plain-text
// printout carries only the text.
bool layOut(const QStringList& lines, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&printer);
    QFont face(QStringLiteral("DejaVu Sans Mono"));
    face.setStyleHint(QFont::TypeWriter);
    face.setPointSize(10);
    document.setDefaultFont(face);
    document.setDocumentMargin(0);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    document.setPageSize(page.size());
    document.setPlainText(lines.join(u'\n'));

    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        const QRectF shown(0, i * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -shown.top());
        document.drawContents(&painter, shown);
        painter.restore();
    }
    return painter.end() && printer.printerState() != QPrinter::Error;
}

} // namespace

bool PlainTextPrinter::print(const QStringList& lines, const QString& title, QString* reason) const
{
    const CupsLibrary& cups = CupsLibrary::instance();
    const QByteArray destination = cups.defaultDestination();
    if (destination.isEmpty())
        return failed(reason, QStringLiteral("no default printer (%1)").arg(cups.lastError()));

    QTemporaryFile spool(QDir::tempPath() + QStringLiteral("/kavquill-print-XXXXXX.pdf"));
    if (!spool.open())
        return failed(reason, QStringLiteral("spool file: %1").arg(spool.errorString()));
    spool.close();

    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(spool.fileName());
        printer.setDocName(title);
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromLocal8Bit(destination));
        if (!info.isNull() && info.defaultPageSize().isValid())
            printer.setPageSize(info.defaultPageSize());

        if (!layOut(lines, printer))
            return failed(reason,
                          QStringLiteral("the pages could not be written to %1").arg(spool.fileName()));
    }
    if (QFileInfo(spool.fileName()).size() == 0)
        return failed(reason, QStringLiteral("spool file %1 stayed empty").arg(spool.fileName()));

    const int job = cups.printFile(destination, QFile::encodeName(spool.fileName()), title.toUtf8());
    if (job == 0)
        return failed(reason, QStringLiteral("printer %1 refused the job (%2)")
                                  .arg(QString::fromLocal8Bit(destination), cups.lastError()));
    return true;
}

} // namespace kvq::platform
