/*
 * Turns the web page into a PDF through the engine, then either hands it to PrintJob for a printer
 * or leaves it at the reader's path. print and saveAsPdf share one pending Done, so a second
 * request while one runs is refused at once. layOut waits for the engine's report on its own path,
 * and finish clears the state and posts the answer through the event loop. m_destination also
 * picks the paper: with none, or with a printer that names no size, A4 is used.
 */
#include "shell/platform/PagePrinter.h"

#include "shell/platform/PrintJob.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QWebEnginePage>

namespace kvq::platform {

PagePrinter::PagePrinter(QObject* parent) : QObject(parent) {}

PagePrinter::~PagePrinter() = default;

QString PagePrinter::suggestedPdfPath(const QString& title)
{
    QString name = title;
    // A slash would make the title a subfolder; "A/B" becomes "A-B.pdf".
    name.replace(u'/', u'-');
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

QString PagePrinter::withPdfEnding(const QString& path)
{
    // The check ignores case, so "notes.PDF" stays as it is and "notes" becomes "notes.pdf".
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf");
}

void PagePrinter::print(QWebEnginePage& page, const QString& title, const QByteArray& destination,
                        const PrintChoice& choice, Done done)
{
    // A non-empty m_done marks a job in progress; the new caller is answered directly, not through
    // the event loop, and the running job is left alone.
    if (m_done) {
        done(false, QStringLiteral("a page is being printed"), QStringLiteral("страница уже печатается"));
        return;
    }
    m_done = std::move(done);
    m_destination = destination;
    if (m_destination.isEmpty()) {
        finish(false, QStringLiteral("no printer"), QStringLiteral("на компьютере нет принтера"));
        return;
    }
    // QTemporaryFile fills in the XXXXXX; the file is closed again so the engine can write to its
    // name, and it lasts until finish resets m_spool.
    m_spool =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/kavquill-page-XXXXXX.pdf"));
    if (!m_spool->open()) {
        finish(false, QStringLiteral("spool file: %1").arg(m_spool->errorString()),
               QStringLiteral("нет места для файла печати во временной папке"));
        return;
    }
    m_spool->close();
    layOut(page, m_spool->fileName(), [this, title, choice](bool laidOut) {
        if (!laidOut) {
            finish(false, QStringLiteral("the engine could not lay the page out"),
                   QStringLiteral("страницу не удалось подготовить к печати"));
            return;
        }
        QString reason;
        QString readerReason;
        // m_spool must still exist here; finish resets it only after submit has returned.
        const bool submitted =
            PrintJob::submit(m_destination, m_spool->fileName(), title, &reason, choice, &readerReason);
        finish(submitted, reason, readerReason);
    });
}

void PagePrinter::saveAsPdf(QWebEnginePage& page, const QString& path, Done done)
{
    if (m_done) {
        done(false, QStringLiteral("a page is being printed"), QStringLiteral("страница уже печатается"));
        return;
    }
    m_done = std::move(done);
    // Without this, a previous print's printer would set the paper size of the saved PDF.
    m_destination.clear();
    layOut(page, path, [this, path](bool laidOut) {
        if (laidOut)
            finish(true, {});
        else
            finish(false, QStringLiteral("the engine could not write %1").arg(path),
                   QStringLiteral("файл не удалось записать"));
    });
}

void PagePrinter::layOut(QWebEnginePage& page, const QString& path, std::function<void(bool)> then)
{
    const QPageSize size = m_destination.isEmpty() ? QPageSize() : PrintJob::pageSize(m_destination);
    const QPageLayout layout(size.isValid() ? size : QPageSize(QPageSize::A4), QPageLayout::Portrait,
                             QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // The connection lives on the heap so the slot can disconnect itself; it is freed only when a
    // report for this path arrives.
    auto* connection = new QMetaObject::Connection;
    *connection =
        connect(&page, &QWebEnginePage::pdfPrintingFinished, this,
                [this, path, then = std::move(then), connection](const QString& file, bool success) {
                    // Reports for other PDFs printed from the same page are skipped.
                    if (file != path)
                        return;
                    disconnect(*connection);
                    delete connection;
                    // An engine that says yes but wrote nothing has not printed.
                    then(success && QFileInfo(path).size() > 0);
                });
    page.printToPdf(path, layout);
}

// The answer goes out from the event loop: a message box must not run inside the engine's callback.
void PagePrinter::finish(bool done, const QString& reason, const QString& readerReason)
{
    Done callback = std::move(m_done);
    // Cleared explicitly because a moved-from std::function is not guaranteed empty, and m_done
    // being empty is what lets the next request start.
    m_done = nullptr;
    m_spool.reset();
    QMetaObject::invokeMethod(
        this,
        [callback = std::move(callback), done, reason, readerReason] {
            callback(done, reason, readerReason);
        },
        Qt::QueuedConnection);
}

} // namespace kvq::platform
