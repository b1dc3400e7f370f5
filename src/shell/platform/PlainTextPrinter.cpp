/*
 * Prints plain lines by laying them out with a text document into a PDF spool file, then
 * submitting that file to the default destination through PrintJob. print checks the destination,
 * makes the spool, lays the pages out, rejects an empty result, and submits. Every failure goes
 * through failed, which fills in the reason only when the caller asked for one.
 */
#include "shell/platform/PlainTextPrinter.h"

#include "shell/platform/CupsLibrary.h"
#include "shell/platform/PrintJob.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextDocument>

namespace kvq::platform {

namespace {

bool failed(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    // Always false, so call sites can write "return failed(...)".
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
    // Measured in the printer's device pixels, so the document's page breaks match the printer's
    // page.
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
        // Page i is the slice of the document from i page heights down; shifting the painter up by
        // that much draws it at the sheet's top. For example, with i=1 and height h, rows h to 2h
        // are shown.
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
    const QByteArray destination = PrintJob::defaultDestination();
    if (destination.isEmpty())
        return failed(reason,
                      QStringLiteral("no default printer (%1)").arg(CupsLibrary::instance().lastError()));

    QTemporaryFile spool(QDir::tempPath() + QStringLiteral("/kavquill-print-XXXXXX.pdf"));
    if (!spool.open())
        return failed(reason, QStringLiteral("spool file: %1").arg(spool.errorString()));
    spool.close();

    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(spool.fileName());
        printer.setDocName(title);
        // The destination's own paper size when it names one; otherwise QPrinter's default stays.
        if (const QPageSize size = PrintJob::pageSize(destination); size.isValid())
            printer.setPageSize(size);

        if (!layOut(lines, printer))
            return failed(reason,
                          QStringLiteral("the pages could not be written to %1").arg(spool.fileName()));
    }
    if (QFileInfo(spool.fileName()).size() == 0)
        return failed(reason, QStringLiteral("spool file %1 stayed empty").arg(spool.fileName()));

    return PrintJob::submit(destination, spool.fileName(), title, reason);
}

} // namespace kvq::platform
