#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

namespace Xapian {
class Database;
}

namespace kvq {

class Package;
class SearchQuery;

// The word index the builder put into the book (SearchIndexFormat.h), searched where it lies: the
// book file itself, opened at the entry's place, so that nothing is copied or unpacked.
class SearchIndex {
public:
    // What the reader is told when the index cannot be used; the book then searches its pages.
    static QString damagedMessage();

    // Null for a book without an index (one an earlier builder made). Raises kvq::Error with
    // damagedMessage() for an index that is damaged, of another version or not an index at all.
    static std::unique_ptr<SearchIndex> open(const Package& package);
    // An index entry held in memory (a book held in memory, the fuzzer's input).
    static std::unique_ptr<SearchIndex> fromEntry(QByteArrayView entry);

    ~SearchIndex();

    struct Page {
        QString page; // the page's name in the book, "P5"
        QString title;
    };
    // The pages that hold every part of the query, best first (BM25). Raises kvq::Error with
    // damagedMessage() when the index turns out damaged.
    std::vector<Page> find(const SearchQuery& query) const;
    int pageCount() const;

private:
    explicit SearchIndex(std::unique_ptr<Xapian::Database> database);
    static std::unique_ptr<SearchIndex> openAt(int fd, QByteArrayView entry);

    std::unique_ptr<Xapian::Database> m_database;
};

} // namespace kvq
