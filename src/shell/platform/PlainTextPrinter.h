#pragma once

#include <QString>
#include <QStringList>

namespace kvq::platform {

// Plain text on the default printer. The text is laid out here, page by page, in a face that has
// Cyrillic letters (a printer fed raw text prints only what its own font knows), and handed to the
// print system as one job.
class PlainTextPrinter {
public:
    // Prints each line on a line of its own, long lines wrapped at the page's edge; no lines give a
    // job with an empty page. Returns false, with the reason, on an input/output failure: no default
    // printer, a job the print system refused, a spool file that could not be written.
    bool print(const QStringList& lines, const QString& title, QString* reason = nullptr) const;
};

} // namespace kvq::platform
