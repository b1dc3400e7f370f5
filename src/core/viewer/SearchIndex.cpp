/*
 * Opens the book's word index, one package entry holding a header and then a Xapian glass
 * database, and runs queries on it. open() locates the entry and either opens the book file at the
 * entry's offset or copies the entry into a memory file; both paths meet in openAt(), which checks
 * the header's magic, version and sizes and the database's checksum before handing the descriptor
 * to Xapian. Every failure, at opening or at querying, is logged and thrown as an Error carrying
 * damagedMessage(). find() turns a SearchQuery into an AND of terms, prefixes and phrases.
 */
#include "core/viewer/SearchIndex.h"

#include "core/package/FastCrc32.h"
#include "core/package/Package.h"
#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"
#include "core/viewer/SearchIndexFormat.h"
#include "core/viewer/SearchQuery.h"
#include "core/viewer/SearchWords.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <xapian.h>

namespace kvq {

namespace {

// A prefix of a letter or two stands for thousands of words: the most frequent ones are taken.
constexpr Xapian::termcount MaxPrefixWords = 400;

// Little-endian: the byte at p is the lowest, so the bytes 01 00 00 00 read as 1.
std::uint32_t u32At(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

std::uint64_t u64At(const char* p)
{
    return std::uint64_t(u32At(p)) | (std::uint64_t(u32At(p + 4)) << 32);
}

// Read through the descriptor, not the book's mapping: what the check reads stays in the page cache
// and is not counted among the shell's own memory.
std::optional<std::uint32_t> databaseChecksum(int fd, off_t from, std::uint64_t size)
{
    // One mebibyte at a time keeps the buffer small however large the database is.
    std::vector<char> piece(std::size_t(1) << 20);
    std::uint32_t crc = 0;
    while (size > 0) {
        // pread leaves the descriptor's position where it was, so openAt can still seek from the
        // entry's start afterwards.
        const ssize_t n = ::pread(fd, piece.data(), std::min<std::uint64_t>(size, piece.size()), from);
        if (n <= 0)
            return std::nullopt; // shorter than its header says
        crc = fastCrc32(QByteArrayView(piece.data(), qsizetype(n)), crc);
        from += n;
        size -= std::uint64_t(n);
    }
    return crc;
}

// Every refusal shows the reader the same message; the particular reason goes only to the log.
[[noreturn]] void refuse(const QString& why)
{
    qCWarning(logging::package).noquote() << "word index refused:" << why;
    throw Error(SearchIndex::damagedMessage());
}

Xapian::Query toIndexQuery(const SearchQuery& query)
{
    std::vector<Xapian::Query> parts;
    for (const SearchQuery::Part& part : query.parts()) {
        switch (part.kind) {
        case SearchQuery::Part::Word:
            parts.emplace_back(part.stems.front());
            break;
        case SearchQuery::Part::Prefix: {
            // The index holds stems: a prefix is looked for among them, and a prefix that is a whole
            // word longer than its stem ("самовара*") by its stem too.
            const std::string prefix = part.words.front().toStdString();
            Xapian::Query wildcard(Xapian::Query::OP_WILDCARD, prefix, MaxPrefixWords,
                                   Xapian::Query::WILDCARD_LIMIT_MOST_FREQUENT);
            const std::string stem = search::stemTerm(part.words.front());
            // The wildcard alone serves when stemming leaves the prefix unchanged; otherwise the
            // stem is ORed in as an exact term.
            parts.push_back(stem == prefix
                                ? wildcard
                                : Xapian::Query(Xapian::Query::OP_OR, wildcard, Xapian::Query(stem)));
            break;
        }
        case SearchQuery::Part::Phrase:
            // A one-word phrase is a plain term; a longer one needs every stem in order within a
            // window of exactly their count, that is, side by side.
            if (part.stems.size() == 1)
                parts.emplace_back(part.stems.front());
            else
                parts.emplace_back(Xapian::Query::OP_PHRASE, part.stems.begin(), part.stems.end(),
                                   Xapian::termcount(part.stems.size()));
            break;
        }
    }
    return Xapian::Query(Xapian::Query::OP_AND, parts.begin(), parts.end());
}

} // namespace

QString SearchIndex::damagedMessage()
{
    return QCoreApplication::translate("SearchIndex",
                                       "Указатель поиска в книге повреждён или создан другой программой. "
                                       "Книга ищет по самим страницам: первый поиск займёт больше времени.");
}

SearchIndex::SearchIndex(std::unique_ptr<Xapian::Database> database) : m_database(std::move(database)) {}

SearchIndex::~SearchIndex() = default;

// Takes `fd`, positioned at the entry's first byte; `entry` is the same bytes, in memory.
std::unique_ptr<SearchIndex> SearchIndex::openAt(int fd, QByteArrayView entry)
{
    // Header fields, little-endian: magic at 0, version at 8, header size at 12, database size at
    // 16 (64 bits), database checksum at 24.
    const QByteArrayView header = entry.first(std::min<qsizetype>(entry.size(), search_index::headerSize));
    const qint64 entrySize = entry.size();
    // openAt owns the descriptor, so each refusal closes it first; refuse never returns.
    const auto closeAndRefuse = [fd](const QString& why) {
        ::close(fd);
        refuse(why);
    };
    if (header.size() < qsizetype(search_index::headerSize) ||
        std::memcmp(header.data(), search_index::magic, sizeof search_index::magic) != 0)
        closeAndRefuse(QStringLiteral("no index header"));
    const std::uint32_t version = u32At(header.data() + 8);
    if (version != search_index::version)
        closeAndRefuse(
            QStringLiteral("index version %1, this book reads %2").arg(version).arg(search_index::version));
    const std::uint32_t headerSize = u32At(header.data() + 12);
    const std::uint64_t databaseSize = u64At(header.data() + 16);
    // The database must fill the entry exactly after the header: a 1000-byte entry with an N-byte
    // header must state 1000 − N.
    if (headerSize != search_index::headerSize || databaseSize == 0 ||
        databaseSize != std::uint64_t(entrySize) - headerSize)
        closeAndRefuse(QStringLiteral("index sizes do not add up"));
    // The descriptor's current position is the entry's first byte, as the caller left it.
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    // A database shorter than its stated size yields no checksum, which never equals the stored
    // one.
    if (start < 0 ||
        databaseChecksum(fd, start + off_t(headerSize), databaseSize) != u32At(header.data() + 24))
        closeAndRefuse(QStringLiteral("the index fails its checksum"));
    if (::lseek(fd, start + off_t(headerSize), SEEK_SET) < 0)
        closeAndRefuse(QString::fromLocal8Bit(std::strerror(errno)));
    try {
        // The database takes the descriptor over, and reads from where it stands.
        auto database = std::make_unique<Xapian::Database>(fd, Xapian::DB_BACKEND_GLASS);
        return std::unique_ptr<SearchIndex>(new SearchIndex(std::move(database)));
    } catch (const Xapian::Error& error) {
        refuse(QString::fromStdString(error.get_description()));
    }
}

std::unique_ptr<SearchIndex> SearchIndex::open(const Package& package)
{
    // No entry means the book has no word index; the caller gets nullptr rather than an error.
    const PackageEntry* entry =
        package.find(ResourceType::named(search_index::EntryType), search_index::EntryName);
    if (!entry)
        return nullptr;
    const qint64 offset = package.fileOffset(*entry);
    // Without a file offset for the entry, its bytes are copied into a memory file instead of
    // being read from the book.
    if (offset < 0)
        return fromEntry(package.unverifiedData(*entry));
    // A descriptor of its own, opened on the book file and placed at the entry, which openAt and
    // then Xapian take over.
    const int fd = ::open(QFile::encodeName(package.bookPath()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::lseek(fd, off_t(offset), SEEK_SET) < 0) {
        if (fd >= 0)
            ::close(fd);
        refuse(QStringLiteral("cannot open the book at the index: %1")
                   .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    return openAt(fd, package.unverifiedData(*entry));
}

std::unique_ptr<SearchIndex> SearchIndex::fromEntry(QByteArrayView entry)
{
    // An unnamed file in memory, which the database reads as it reads a book file.
    const int fd = ::memfd_create("kvq-word-index", MFD_CLOEXEC);
    if (fd < 0)
        refuse(QStringLiteral("memfd_create: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    qsizetype written = 0;
    // write may take fewer bytes than asked; the loop goes on from where it stopped.
    while (written < entry.size()) {
        const ssize_t n = ::write(fd, entry.data() + written, std::size_t(entry.size() - written));
        if (n <= 0) {
            ::close(fd);
            refuse(QStringLiteral("cannot copy the index to memory"));
        }
        written += n;
    }
    ::lseek(fd, 0, SEEK_SET);
    return openAt(fd, entry);
}

std::vector<SearchIndex::Page> SearchIndex::find(const SearchQuery& query) const
{
    std::vector<Page> pages;
    if (query.isEmpty())
        return pages;
    try {
        Xapian::Enquire enquire(*m_database);
        enquire.set_query(toIndexQuery(query));
        enquire.set_weighting_scheme(Xapian::BM25Weight());
        // Asks for as many results as the database has documents, so every matching page comes
        // back, in BM25 order, best first.
        const Xapian::MSet found = enquire.get_mset(0, m_database->get_doccount());
        pages.reserve(found.size());
        for (auto it = found.begin(); it != found.end(); ++it) {
            const QString data = QString::fromStdString(it.get_document().get_data());
            const qsizetype line = data.indexOf(u'\n');
            // Each document's data is the page name, a newline, then the rest: "P5\nIntro" gives
            // "P5" and "Intro"; no newline, or an empty name, is refused.
            if (line <= 0)
                refuse(QStringLiteral("document %1 names no page").arg(*it));
            pages.push_back({data.left(line), data.mid(line + 1)});
        }
    } catch (const Xapian::Error& error) {
        refuse(QString::fromStdString(error.get_description()));
    }
    return pages;
}

int SearchIndex::pageCount() const
{
    try {
        return int(m_database->get_doccount());
    } catch (const Xapian::Error& error) {
        refuse(QString::fromStdString(error.get_description()));
    }
}

} // namespace kvq
