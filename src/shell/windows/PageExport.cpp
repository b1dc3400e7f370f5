#include "shell/windows/PageExport.h"

#include "core/platform/LogCategories.h"
#include "shell/platform/PagePrinter.h"
#include "shell/web/WebViewAdapter.h"
#include "shell/widgets/MessageBox.h"

#include <QFileDialog>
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

// The page through the printing path of the notes; a failure has the notes' message.
void PageExport::print()
{
    m_printer->print(*m_view.page(), pageTitle(), [this](bool printed, const QString& reason) {
        if (printed)
            return;
        qCWarning(logging::web).noquote() << "the page was not printed:" << reason;
        MessageBox::tell(&m_window, QStringLiteral("Ошибка в печати"), QMessageBox::Critical);
    });
}

void PageExport::saveAsPdf()
{
    const QString chosen = QFileDialog::getSaveFileName(&m_window, QStringLiteral("Сохранить страницу в PDF"),
                                                        platform::PagePrinter::suggestedPdfPath(pageTitle()),
                                                        QStringLiteral("PDF (*.pdf)"));
    if (chosen.isEmpty())
        return;
    const QString path = platform::PagePrinter::withPdfEnding(chosen);
    m_printer->saveAsPdf(*m_view.page(), path, [this, path](bool saved, const QString& reason) {
        if (saved)
            return;
        qCWarning(logging::web).noquote() << "the page was not saved:" << reason;
        MessageBox::tell(&m_window, QStringLiteral("Не удалось сохранить страницу в файл %1").arg(path),
                         QMessageBox::Critical);
    });
}

} // namespace kvq
