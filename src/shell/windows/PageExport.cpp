/*
 * Prints the web view's current page or saves it as PDF through a PagePrinter owned as a Qt child,
 * and reports how each attempt ended in a message box over the given window. Both routes name the
 * document by the page's title, falling back to the book's title. Printing and saving finish in
 * callbacks from the PagePrinter, so their results arrive after print() or saveTo() has returned.
 */
#include "shell/windows/PageExport.h"

#include "core/platform/LogCategories.h"
#include "shell/platform/PagePrinter.h"
#include "shell/platform/PrintJob.h"
#include "shell/web/WebViewAdapter.h"
#include "shell/widgets/MessageBox.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>

namespace kvq {

PageExport::PageExport(WebViewAdapter& view, QWidget& window, const QString& bookTitle, QObject* parent)
    : QObject(parent), m_view(view), m_window(window), m_bookTitle(bookTitle),
      m_printer(new platform::PagePrinter(this))
{
}

QString PageExport::pageTitle() const
{
    const QString title = m_view.page()->title();
    return title.isEmpty() ? m_bookTitle : title;
}

// The page on the printer, copies and pages the reader chooses in the print dialog, which offers the
// default printer first. A failure has the notes' message with its reason.
void PageExport::print()
{
    const QByteArray defaultPrinter = platform::PrintJob::defaultDestination();
    // With no default destination, no dialog is shown and the reader gets the failure message at
    // once.
    if (defaultPrinter.isEmpty()) {
        printFailed(QStringLiteral("no default printer"), QStringLiteral("на компьютере не выбран принтер"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromLocal8Bit(defaultPrinter));
    printer.setDocName(pageTitle());
    QPrintDialog dialog(&printer, &m_window);
    dialog.setObjectName(QStringLiteral("printdialog"));
    dialog.setWindowTitle(QStringLiteral("Печать страницы"));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile |
                      QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // "Print to file" in the dialog is the page saved as PDF.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        saveTo(platform::PagePrinter::withPdfEnding(printer.outputFileName()));
        return;
    }
    platform::PrintChoice choice;
    // A copy count below one is raised to one.
    choice.copies = qMax(1, printer.copyCount());
    // Page ranges are passed on only when the reader chose a range and entered at least one.
    // Otherwise the choice keeps its default.
    if (printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty())
        choice.pageRanges = printer.pageRanges().toString().toLatin1();
    // The printer name is taken back from the dialog, so a printer the reader picked there
    // replaces the default.
    m_printer->print(*m_view.page(), pageTitle(), printer.printerName().toLocal8Bit(), choice,
                     [this](bool printed, const QString& reason, const QString& readerReason) {
                         if (!printed)
                             printFailed(reason, readerReason);
                     });
}

void PageExport::printFailed(const QString& reason, const QString& readerReason)
{
    qCWarning(logging::web).noquote() << "the page was not printed:" << reason;
    MessageBox::tell(&m_window, QStringLiteral("Ошибка в печати: %1").arg(readerReason),
                     QMessageBox::Critical);
}

void PageExport::saveAsPdf()
{
    const QString chosen = QFileDialog::getSaveFileName(&m_window, QStringLiteral("Сохранить страницу в PDF"),
                                                        platform::PagePrinter::suggestedPdfPath(pageTitle()),
                                                        QStringLiteral("PDF (*.pdf)"));
    // An empty name means the dialog was cancelled, and nothing is written.
    if (!chosen.isEmpty())
        saveTo(platform::PagePrinter::withPdfEnding(chosen));
}

// The reader is told where the file is once it is written.
void PageExport::saveTo(const QString& path)
{
    // The lambda captures this, and the PagePrinter is a child of this object, so the callback
    // comes from an object that lives no longer than this one.
    m_printer->saveAsPdf(
        *m_view.page(), path,
        [this, path](bool saved, const QString& reason, const QString& /*readerReason*/) {
            if (saved) {
                MessageBox::tell(&m_window, QStringLiteral("Страница сохранена в файл %1").arg(path),
                                 QMessageBox::Information);
                return;
            }
            // The failure's reason goes only to the log; the reader is told the path that could
            // not be written.
            qCWarning(logging::web).noquote() << "the page was not saved:" << reason;
            MessageBox::tell(&m_window, QStringLiteral("Не удалось сохранить страницу в файл %1").arg(path),
                             QMessageBox::Critical);
        });
}

} // namespace kvq
