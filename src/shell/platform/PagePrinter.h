#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTemporaryFile;
class QWebEnginePage;

namespace kvq::platform {

// The page shown in the web view, on paper or in a PDF file: the engine lays the page out as a
// PDF, which goes to the default printer the way the notes go (PrintJob) or stays where the reader
// chose. One page at a time.
class PagePrinter : public QObject {
    Q_OBJECT
public:
    // Called once, from the event loop (never inside the engine's callback): whether it worked,
    // and the technical reason when not.
    using Done = std::function<void(bool done, const QString& reason)>;

    explicit PagePrinter(QObject* parent = nullptr);
    ~PagePrinter() override;

    void print(QWebEnginePage& page, const QString& title, Done done);
    void saveAsPdf(QWebEnginePage& page, const QString& path, Done done);

    // Where a page called `title` is offered to be saved: the reader's documents folder (else the
    // home folder), the title as the file's name.
    static QString suggestedPdfPath(const QString& title);
    // The path the reader chose, with the ending a PDF reader looks for.
    static QString withPdfEnding(const QString& path);

private:
    void layOut(QWebEnginePage& page, const QString& path, std::function<void(bool)> then);
    void finish(bool done, const QString& reason);

    Done m_done;
    std::unique_ptr<QTemporaryFile> m_spool;
    QByteArray m_destination;
};

} // namespace kvq::platform
