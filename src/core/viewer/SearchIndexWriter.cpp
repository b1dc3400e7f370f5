#include "core/viewer/SearchIndexWriter.h"

#include "core/package/FastCrc32.h"
#include "core/platform/Error.h"
#include "core/viewer/SearchIndexFormat.h"
#include "core/viewer/SearchWords.h"

#include <QFile>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <xapian.h>

namespace kvq {

namespace {

// Postings held in memory before they go to the scratch database: a bound on the builder's memory
// for a large book, few enough writes for a fast build.
constexpr int PagesPerCommit = 400;

void putU32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

void putU64(char* p, std::uint64_t v)
{
    putU32(p, std::uint32_t(v));
    putU32(p + 4, std::uint32_t(v >> 32));
}

[[noreturn]] void failed(const QString& what, const std::string& why)
{
    throw Error(
        QStringLiteral("cannot write the book's word index (%1): %2").arg(what, QString::fromStdString(why)));
}

} // namespace

SearchIndexWriter::SearchIndexWriter()
{
    if (!m_scratch.isValid())
        throw Error(QStringLiteral("cannot make a scratch folder for the book's word index: %1")
                        .arg(m_scratch.errorString()));
    try {
        m_database = std::make_unique<Xapian::WritableDatabase>(
            m_scratch.filePath(QStringLiteral("words")).toStdString(),
            // No list of terms per page: the book never reads one, and it would take a fifth of the index.
            Xapian::DB_CREATE_OR_OVERWRITE | Xapian::DB_BACKEND_GLASS | Xapian::DB_NO_SYNC |
                Xapian::DB_NO_TERMLIST);
    } catch (const Xapian::Error& error) {
        failed(QStringLiteral("create"), error.get_description());
    }
}

SearchIndexWriter::~SearchIndexWriter() = default;

void SearchIndexWriter::addPage(const QString& page, const QString& title, QStringView shownText)
{
    Xapian::Document document;
    document.set_data((page + u'\n' + title).toStdString());
    Xapian::termpos position = 0;
    for (const search::Word& word : search::words(shownText)) {
        ++position; // a word too long to index still parts its neighbours
        if (word.folded.size() > search::MaxWordLength)
            continue;
        document.add_posting(search::stemTerm(word.folded), position);
    }
    try {
        m_database->add_document(document);
        if (++m_pending == PagesPerCommit) {
            m_database->commit();
            m_pending = 0;
        }
    } catch (const Xapian::Error& error) {
        failed(page, error.get_description());
    }
}

void SearchIndexWriter::finish(const QString& entryFile, int blockSize,
                               const std::vector<SearchIndexWriter*>& following)
{
    const QByteArray path = QFile::encodeName(entryFile);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        failed(entryFile, std::strerror(errno));
    std::array<char, search_index::headerSize> header{};
    std::memcpy(header.data(), search_index::magic, sizeof search_index::magic);
    putU32(header.data() + 8, search_index::version);
    putU32(header.data() + 12, search_index::headerSize);
    if (::write(fd, header.data(), header.size()) != ssize_t(header.size())) {
        ::close(fd);
        failed(entryFile, std::strerror(errno));
    }
    try {
        m_database->commit();
        Xapian::Database all(m_scratch.filePath(QStringLiteral("words")).toStdString());
        for (SearchIndexWriter* writer : following) {
            writer->m_database->commit();
            all.add_database(
                Xapian::Database(writer->m_scratch.filePath(QStringLiteral("words")).toStdString()));
        }
        // The compacted copy is written at the descriptor's offset, after the header; the
        // descriptor is the compaction's to close, so it gets one of its own. The pages are
        // numbered anew, one writer's after the other's.
        const int own = ::dup(fd);
        all.compact(own, Xapian::DBCOMPACT_SINGLE_FILE, blockSize);
    } catch (const Xapian::Error& error) {
        ::close(fd);
        failed(entryFile, error.get_description());
    }
    const off_t end = ::lseek(fd, 0, SEEK_END);
    putU64(header.data() + 16, std::uint64_t(end) - search_index::headerSize);
    std::uint32_t crc = 0;
    std::vector<char> piece(std::size_t(1) << 20);
    for (off_t at = search_index::headerSize; at < end;) {
        const ssize_t n = ::pread(fd, piece.data(), piece.size(), at);
        if (n <= 0)
            break;
        crc = fastCrc32(QByteArrayView(piece.data(), qsizetype(n)), crc);
        at += n;
    }
    putU32(header.data() + 24, crc);
    const bool written = end > off_t(search_index::headerSize) &&
                         ::pwrite(fd, header.data(), header.size(), 0) == ssize_t(header.size());
    ::close(fd);
    if (!written)
        failed(entryFile, "short write");
}

QByteArray SearchIndexWriter::finish(int blockSize)
{
    const QString file = m_scratch.filePath(QStringLiteral("entry"));
    finish(file, blockSize);
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly))
        failed(file, entry.errorString().toStdString());
    return entry.readAll();
}

} // namespace kvq
