/*
 * Builds a book file: the program part of a shell file, followed by a package of the edition's
 * pages, pictures, word index, storage and optional video player. PendingBook writes into a
 * temporary file beside the target. It must see writeShell, then the entries, then finish, which
 * renames the file over the target. If it is destroyed before finish, the temporary file is
 * removed and any existing book stays as it was. BookBuilder::writeEntries fills either a
 * PendingBook's package or an in-memory buffer, reporting bytes and reading cancellation through
 * an optional PackProgress whose total packedSize predicts.
 */
#include "BookBuilder.h"

#include "StorageWriter.h"
#include "core/greeting/GreetingControl.h"
#include "core/package/EditionFiles.h"
#include "core/package/Package.h"
#include "core/package/PackageStream.h"
#include "core/package/PlayerFiles.h"
#include "core/platform/Error.h"
#include "core/settings/EditionSettings.h"
#include "core/settings/ProfileReader.h"
#include "core/viewer/PageText.h"
#include "core/viewer/SearchIndexFormat.h"
#include "core/viewer/SearchIndexWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kvq::builder {

namespace {

// Returns the whole file, or throws an Error naming the path and the reason.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

} // namespace

// The temporary name is the book path plus six random characters. Because it sits in the same
// folder, the rename in finish stays within one file system.
PendingBook::PendingBook(const QString& shellPath, const QString& bookPath)
    : m_shellPath(shellPath), m_bookPath(bookPath), m_file(bookPath + QStringLiteral(".XXXXXX"))
{
    if (!m_file.open())
        throw Error(QStringLiteral("cannot create %1: %2").arg(bookPath, m_file.errorString()));
    m_package = std::make_unique<PackageStream>(m_file);
}

void PendingBook::writeShell()
{
    // -1 means the shell's length is not known yet. It stays -1 when the shell file holds no
    // package.
    qint64 shellSize = -1;
    try {
        // A book given as the shell: keep only its program part.
        shellSize = qint64(Package::open(m_shellPath).shellSize());
    } catch (const Error&) {
        // No package in it: the whole file is the shell.
    }
    QFile shell(m_shellPath);
    if (!shell.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read %1: %2").arg(m_shellPath, shell.errorString()));
    if (shellSize < 0)
        shellSize = shell.size();
    // The shell is copied in pieces of at most 1 MiB. For example, 2.5 MiB goes as 1, 1 and 0.5
    // MiB.
    QByteArray piece(qint64(1) << 20, Qt::Uninitialized);
    for (qint64 left = shellSize; left > 0;) {
        const qint64 n = shell.read(piece.data(), std::min<qint64>(left, piece.size()));
        // Getting nothing before `left` reaches 0 means a read error or a file shorter than its
        // package claimed.
        if (n <= 0)
            throw Error(QStringLiteral("cannot read %1: %2").arg(m_shellPath, shell.errorString()));
        if (m_file.write(piece.constData(), n) != n)
            throw Error(QStringLiteral("cannot write %1: %2").arg(m_bookPath, m_file.errorString()));
        left -= n;
    }
}

PendingBook::~PendingBook() = default; // an unfinished book's file goes with it

void PendingBook::finish(const QString& editionId)
{
    // The package is finished and flushed before the rename, so the book appears at its path
    // complete.
    m_package->finish(editionId);
    if (!m_file.flush())
        throw Error(QStringLiteral("cannot write %1: %2").arg(m_bookPath, m_file.errorString()));
    // Keeps the shell's permissions and adds owner read, write and execute, so the book can be
    // run.
    m_file.setPermissions(QFile::permissions(m_shellPath) | QFile::ExeOwner | QFile::ReadOwner |
                          QFile::WriteOwner);
    // rename() puts the whole book in place at once, over an older one if there is one.
    if (::rename(QFile::encodeName(m_file.fileName()).constData(),
                 QFile::encodeName(m_bookPath).constData()) != 0)
        throw Error(QStringLiteral("cannot write %1: %2")
                        .arg(m_bookPath, QString::fromLocal8Bit(std::strerror(errno))));
    // The file now lives at the book's path, so the destructor must not remove it.
    m_file.setAutoRemove(false);
    m_file.close();
}

// Without a settings file there is no greeting, so no player is needed. A settings read error
// keeps whatever was read before it.
bool BookBuilder::needsPlayer() const
{
    if (!m_folder.settings)
        return false;
    EditionSettings settings;
    try {
        readEditionSettings(ProfileReader::fromFile(m_folder.settings->filePath()), settings);
    } catch (const Error&) {
        // The book stops reading its settings there too, and the checks report it.
    }
    return settings.hasGreeting &&
           GreetingControl::kindOf(settings.greetingKind) == GreetingControl::Kind::Video;
}

// Matches the bytes that writeEntries reports: pages and pictures once each, storage files twice.
// For example, 3 MB of pages, 2 MB of pictures and one 50 MB storage file give 105 MB. The index,
// advert, player and extras are not reported and not counted.
qint64 BookBuilder::packedSize() const
{
    qint64 total = 0;
    for (const QFileInfo& page : m_folder.pages)
        total += page.size();
    for (const QFileInfo& picture : m_folder.pictures)
        total += picture.size();
    // The storage's files are counted twice: once as they are written into the book, once as their
    // checksum is read back.
    for (const QFileInfo& file : m_folder.storageFiles)
        total += 2 * file.size();
    return total;
}

void BookBuilder::writeEntries(PackageStream& package, PackProgress* progress) const
{
    // progress may be null, as in buildPackage; then nothing is counted and nothing cancels.
    const auto count = [progress](qint64 bytes) {
        if (progress)
            progress->done += bytes;
    };
    // Cancellation is checked only between files, never during one file's write.
    const auto cancelled = [progress] { return progress && progress->cancelled; };
    const auto html = ResourceType::number(RT_HTML);
    // Pages go in under "P" plus their number, pictures under their own keys, and both use the
    // HTML type.
    for (auto it = m_folder.pages.cbegin(); it != m_folder.pages.cend() && !cancelled(); ++it)
        package.addFile(html, QStringLiteral("P%1").arg(it.key()), LANG_NEUTRAL, it.value().filePath(),
                        count);
    for (auto it = m_folder.pictures.cbegin(); it != m_folder.pictures.cend() && !cancelled(); ++it)
        package.addFile(html, it.key(), LANG_NEUTRAL, it.value().filePath(), count);
    if (cancelled())
        return;
    writeSearchIndex(package);
    const auto data = ResourceType::named(edition::DataType);
    if (m_folder.advertBlock)
        package.addFile(data, edition::AdvertEntry, LANG_NEUTRAL, m_folder.advertBlock->filePath());

    // The storage is written straight into the book: an attachment of any size passes through one
    // read buffer, never whole through memory, and is written once.
    QList<QPair<QString, QString>> streams;
    // The streams follow the order of edition::StorageStreams, and any the folder lacks are
    // skipped.
    for (const QString& name : edition::StorageStreams) {
        if (m_folder.storageFiles.contains(name))
            streams.append({name, m_folder.storageFiles.value(name).filePath()});
    }
    package.addWritten(
        data, edition::StorageEntry, LANG_NEUTRAL,
        [&](QIODevice& device, qint64 origin) { writeCompoundStorage(streams, device, origin, count); }, count);

    // A cancellation noticed here skips only the player; the extras below are still added.
    if (needsPlayer() && !cancelled()) {
        if (m_playerFolder.isEmpty())
            throw Error(QStringLiteral("the edition has a video greeting (Media=1, KindMedia=Video) but no "
                                       "video player was found to put in the book (kavquill-player beside "
                                       "the builder, or ../share/kavquill/player from it); give it with "
                                       "--player DIR"));
        writePlayer(package, m_playerFolder);
    }

    // Extras come last and are not counted in the progress.
    for (const ExtraEntry& extra : m_extras)
        package.addFile(extra.type, extra.name, extra.language, extra.file);
}

// The word index of what each page shows a reader, the reader's name left out: the book searches
// it instead of reading every page.
void BookBuilder::writeSearchIndex(PackageStream& package) const
{
    // The pages in runs of the book's order, one writer a core, joined in that order at the end.
    const QList<QFileInfo> files = m_folder.pages.values();
    // keys() and values() of the same map come in the same key order, so numbers[p] is the page of
    // files[p].
    const QList<int> numbers = m_folder.pages.keys();
    // Between one and four writers, however many cores there are.
    const int parts = std::clamp(QThread::idealThreadCount(), 1, 4);
    std::vector<std::unique_ptr<SearchIndexWriter>> writers;
    for (int i = 0; i < parts; ++i)
        writers.push_back(std::make_unique<SearchIndexWriter>());
    std::vector<QString> failures(static_cast<std::size_t>(parts));
    // Each part takes up to `run` pages, the count rounded up. With 10 pages and 4 parts, run is
    // 3: pages 0–2, 3–5, 6–8 and 9. With 2 pages and 4 parts, the last two writers stay empty.
    const qsizetype run = (files.size() + parts - 1) / parts;
    {
        // The pool's destructor at the end of this block waits for every task, so the failures and
        // writers are complete below.
        QThreadPool workers;
        workers.setMaxThreadCount(parts);
        for (int i = 0; i < parts; ++i) {
            workers.start([&, i] {
                const PageText text{QString(), QString()};
                try {
                    for (qsizetype p = i * run; p < std::min(files.size(), (i + 1) * run); ++p) {
                        const PageText::Shown shown = text.shown(readFile(files[p].filePath()));
                        writers[std::size_t(i)]->addPage(QStringLiteral("P%1").arg(numbers[p]), shown.title,
                                                         shown.text);
                    }
                } catch (const Error& error) {
                    // Each task writes only its own slot, so no lock is needed.
                    failures[std::size_t(i)] = error.text();
                }
            });
        }
    }
    // Only the first failure, in part order, is thrown.
    for (const QString& failure : failures) {
        if (!failure.isEmpty())
            throw Error(failure);
    }
    // The scratch folder lives until this function returns, so the index file still exists while
    // addFile runs.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw Error(
            QStringLiteral("cannot make a scratch folder for the word index: %1").arg(scratch.errorString()));
    const QString entry = scratch.filePath(QStringLiteral("index"));
    std::vector<SearchIndexWriter*> following;
    for (std::size_t i = 1; i < writers.size(); ++i)
        following.push_back(writers[i].get());
    // The first writer joins the others in part order, which keeps the index in the book's page
    // order.
    writers.front()->finish(entry, SearchIndexWriter::BookBlocks, following);
    package.addFile(ResourceType::named(search_index::EntryType), search_index::EntryName, LANG_NEUTRAL,
                    entry);
}

// Packs every plain file of the folder, sorted by name and subfolders skipped, each read whole
// into memory.
void BookBuilder::writePlayer(PackageStream& package, const QString& playerFolder)
{
    const QDir folder(playerFolder);
    const auto type = ResourceType::named(edition::PlayerType);
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        package.add(type, name, LANG_NEUTRAL, PlayerFiles::packed(readFile(folder.filePath(name))));
}

QByteArray BookBuilder::buildPackage() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite); // the storage's checksum is read back
    PackageStream package(buffer);
    writeEntries(package);
    package.finish(m_editionId);
    return bytes;
}

// If any step throws, the PendingBook's destructor removes its temporary file and the target path
// is left untouched.
void BookBuilder::writeBook(const QString& shellPath, const QString& bookPath) const
{
    PendingBook book(shellPath, bookPath);
    book.writeShell();
    writeEntries(book.package());
    book.finish(m_editionId);
}

} // namespace kvq::builder
