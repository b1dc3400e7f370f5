#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QString>

namespace kvq::platform {

// What the reader chose in the print dialog beyond the printer.
struct PrintChoice {
    int copies = 1;
    // Pages as the print system reads them ("1-3,5"); empty for every page.
    QByteArray pageRanges;
};

// A finished PDF handed to a printer of the print system (CUPS) as one job: the one way
// the notes and the pages reach paper.
class PrintJob {
public:
    // The name of the default destination, empty when there is none. The print system is asked
    // every time, so a printer added or removed while the book is open counts.
    static QByteArray defaultDestination();
    // The destination's own page size; invalid when it names none.
    static QPageSize pageSize(const QByteArray& destination);
    // Returns false, with the reason, when the print system refuses the job; `readerReason`, when
    // given, gets the reason in the reader's words.
    static bool submit(const QByteArray& destination, const QString& pdfPath, const QString& title,
                       QString* reason, const PrintChoice& choice = PrintChoice(),
                       QString* readerReason = nullptr);
};

} // namespace kvq::platform
