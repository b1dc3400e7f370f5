#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace Xapian {
class WritableDatabase;
}

namespace kvq {

// Writes the book's word index (SearchIndexFormat.h) from the text each page shows: the pages are
// added in the book's order; finishing packs the index into the form the book carries.
class SearchIndexWriter {
public:
    // Raises kvq::Error when no scratch folder can be made.
    SearchIndexWriter();
    ~SearchIndexWriter();

    // `shownText`: the page as a reader sees it, without the reader's name.
    void addPage(const QString& page, const QString& title, QStringView shownText);

    // The database's block size: the book's index is read in blocks of this size.
    static constexpr int BookBlocks = 8192;
    static constexpr int SmallestBlocks = 2048;

    // The index entry, written to `entryFile` (replaced). Raises kvq::Error when it cannot be.
    // The pages of the `following` writers come after this one's, in their order: a large book's
    // pages can be indexed by several writers at once.
    void finish(const QString& entryFile, int blockSize = BookBlocks,
                const std::vector<SearchIndexWriter*>& following = {});
    // The same, in memory (the tests' and the fuzzers' books).
    QByteArray finish(int blockSize = BookBlocks);

private:
    QTemporaryDir m_scratch;
    std::unique_ptr<Xapian::WritableDatabase> m_database;
    int m_pending = 0;
};

} // namespace kvq
