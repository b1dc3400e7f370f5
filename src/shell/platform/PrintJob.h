#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QString>

namespace kvq::platform {

// A finished PDF handed to the default printer of the print system (CUPS) as one job: the one way
// the notes and the pages reach paper.
class PrintJob {
public:
    // The name of the default destination, empty when there is none. The print system is asked
    // every time, so a printer added or removed while the book is open counts.
    static QByteArray defaultDestination();
    // The destination's own page size; invalid when it names none.
    static QPageSize pageSize(const QByteArray& destination);
    // Returns false, with the reason, when the print system refuses the job.
    static bool submit(const QByteArray& destination, const QString& pdfPath, const QString& title,
                       QString* reason);
};

} // namespace kvq::platform
