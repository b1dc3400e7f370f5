#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace kvq {

class WebViewAdapter;
namespace platform {
class PagePrinter;
}

// The shown page out of the book: on a printer the reader chooses in the print dialog, or into a PDF
// file the reader names. A failure is told in a message over `window` with its reason, and logged; a
// saved file is confirmed with its place.
class PageExport : public QObject {
    Q_OBJECT
public:
    // `bookTitle` names a page that has no title of its own; it is read as it stands at each export
    // (the show phase puts the reader's name into it).
    PageExport(WebViewAdapter& view, QWidget& window, const QString& bookTitle, QObject* parent = nullptr);

    QString pageTitle() const;
    void print();
    void saveAsPdf();

private:
    void printFailed(const QString& reason, const QString& readerReason);
    void saveTo(const QString& path);

    WebViewAdapter& m_view;
    QWidget& m_window;
    const QString& m_bookTitle;
    platform::PagePrinter* m_printer;
};

} // namespace kvq
