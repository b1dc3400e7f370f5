#pragma once

#include "core/viewer/PageText.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <vector>

namespace kvq {

class Resources;

// Searches the text of every page of the book (PageText: what the reader sees, with their name put
// in) as strings, letter case aside and "ё" for "е" (search::fold): the search of a book built
// without a word index. What it searches, every page's folded text, is built on first need, in
// worker threads, and kept for the run.
class ScanningSearch : public QObject {
    Q_OBJECT
public:
    ScanningSearch(const Resources& resources, const QString& readerName, const QString& executablePath,
                   QObject* parent = nullptr);
    ~ScanningSearch() override;

    struct Hit {
        qsizetype position = 0; // in the page's shown text
        bool wholeWord = false; // neither a letter nor a digit on either side
    };
    struct PageMatches {
        QString page; // the page's name in the book, "P5"
        QString title;
        QList<Hit> hits; // in page order
        qsizetype wholeWordHits = 0;
    };

    // The book's pages, by their number: entries of the page type named "P" and a number.
    static QStringList pageNames(const Resources& resources);

    // Starts building the index in the background, if it is not built or being built; ready()
    // follows when it is done. Cheap to call again.
    void prepare();
    bool isReady() const;

    // The pages that hold the query, best first: most hits that stand as words of their own, then
    // most hits, then the book's order. Builds the index first when it is not ready (waiting for it
    // when it is being built). An empty query finds nothing. The length of each hit is the length
    // of the normalised query (search::normalisedQuery).
    std::vector<PageMatches> find(const QString& query);

    // Pages whose bytes failed their checksum while the index was built: left out of the search.
    const QStringList& unreadablePages() const { return m_unreadable; }

signals:
    void ready();

private:
    struct PageIndex {
        QString page;
        PageText::Folded text;
        bool unreadable = false;
    };
    PageIndex indexPage(const QString& page) const;
    void indexPages();
    void takeIndex();

    const Resources& m_resources;
    PageText m_text;
    // While the index is built, workers take the pages in turn; each fills its own slot.
    QThreadPool m_pool;
    std::vector<PageIndex> m_index;
    std::atomic<std::size_t> m_nextPage = 0;
    std::atomic<int> m_workersLeft = 0;
    std::atomic<bool> m_stopping = false;
    bool m_building = false;
    bool m_ready = false;
    QStringList m_unreadable;
};

} // namespace kvq
