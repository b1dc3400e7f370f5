#pragma once

#include "shell/platform/PrintJob.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTemporaryFile;
class QWebEnginePage;

namespace kvq::platform {

// The page shown in the web view, on paper or in a PDF file: the engine lays the page out as a
// PDF, which goes to the printer the reader chose the way the notes go (PrintJob) or stays where the
// reader chose. One page at a time.
class PagePrinter : public QObject {
    Q_OBJECT
public:
    // Called once, from the event loop (never inside the engine's callback): whether it worked,
    // and when not, the technical reason and the reason in the reader's words.
    using Done = std::function<void(bool done, const QString& reason, const QString& readerReason)>;

    explicit PagePrinter(QObject* parent = nullptr);
    ~PagePrinter() override;

    // On `destination`, with the copies and pages of `choice`.
    void print(QWebEnginePage& page, const QString& title, const QByteArray& destination,
               const PrintChoice& choice, Done done);
    void saveAsPdf(QWebEnginePage& page, const QString& path, Done done);

    // Where a page called `title` is offered to be saved: the reader's documents folder (else the
    // home folder), the title as the file's name.
    static QString suggestedPdfPath(const QString& title);
    // The path the reader chose, with the ending a PDF reader looks for.
    static QString withPdfEnding(const QString& path);

private:
    void layOut(QWebEnginePage& page, const QString& path, std::function<void(bool)> then);
    void finish(bool done, const QString& reason, const QString& readerReason = {});

    Done m_done;
    std::unique_ptr<QTemporaryFile> m_spool;
    QByteArray m_destination;
};

} // namespace kvq::platform
