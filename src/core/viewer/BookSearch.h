#pragma once

#include "core/viewer/PageText.h"
#include "core/viewer/SearchSnippet.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <memory>
#include <vector>

namespace kvq {

class Resources;
class ScanningSearch;
class SearchIndex;

// The book's search, whatever the book carries: its word index (SearchIndex: word forms, phrases,
// prefixes, ranked pages) when the builder wrote one, else the pages scanned as strings
// (ScanningSearch), for books from earlier builders and for an index found damaged. Either way the
// answer is a list of pages, best first, and each page's hits are found in the text it shows.
class BookSearch : public QObject {
    Q_OBJECT
public:
    BookSearch(const Resources& resources, const QString& readerName, const QString& executablePath,
               QObject* parent = nullptr);
    ~BookSearch() override;

    // Searches the word index, and not every page (waits for the index to be checked).
    bool usesIndex();
    // What the reader is told about the search itself: why the index is not used; empty when all is
    // well, or while the index is being checked.
    const QString& notice() const { return m_notice; }

    // The index is checked whole before it is used (a damaged one could bring its library down),
    // and a scan of the pages needs their text gathered first: prepare() starts either in the
    // background, ready() follows. Cheap to call again.
    void prepare();
    bool isReady() const;

    struct Page {
        QString page; // the page's name in the book, "P5"
        QString title;
    };
    // The pages that answer the query, best first. Builds the scan's text first when it is not ready.
    std::vector<Page> find(const QString& query);

    struct Hit {
        qsizetype start = 0; // in the page's shown text
        qsizetype length = 0;
    };
    struct PageHits {
        QString text;       // the page's shown text
        QList<Hit> hits;    // in page order
        qsizetype best = 0; // the hit its snippet is taken round
    };
    // Where the query stands in the page. Raises kvq::Error for a page the book lacks or that fails
    // its checksum.
    PageHits hitsOn(const QString& page, const QString& query) const;

signals:
    void ready();

private:
    void fallBack(const QString& why);
    void takeIndex();

    const Resources& m_resources;
    PageText m_text;
    std::unique_ptr<SearchIndex> m_index;
    std::unique_ptr<ScanningSearch> m_scan;
    QString m_notice;
    enum class IndexState { None, Unchecked, Checking, Taken } m_indexState = IndexState::None;
    // Written by the check's worker, read once it has ended.
    std::unique_ptr<SearchIndex> m_opened;
    QString m_refusal;
    QThreadPool m_pool; // last: it waits for the worker before the rest goes
};

} // namespace kvq
