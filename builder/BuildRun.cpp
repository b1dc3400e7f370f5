/*
 * Runs the builder's command-line actions. checkEdition scans a folder and prints the checker's
 * findings. buildEdition packs the book on one thread while the checks run on another, and shows
 * the packing's progress on the terminal meanwhile. The book stays a PendingBook until the checks
 * have passed and packing has ended; only then is the edition identifier read or written into the
 * folder and the book moved into place. A blocking finding cancels the packing and leaves both the
 * folder and the book's place untouched.
 */
#include "BuildRun.h"

#include "BookBuilder.h"
#include "EditionChecker.h"
#include "EditionFolder.h"
#include "core/package/EditionFiles.h"
#include "core/platform/Error.h"
#include "core/settings/ProfileReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <future>
#include <unistd.h>

namespace kvq::builder {

namespace {

// "DATA/STORAGE/1049=file" or "23/P1/0=file".
ExtraEntry parseExtra(const QString& spec)
{
    // Everything is parsed first and judged by the single test below, which rejects a missing '=',
    // a key without exactly three parts, a language that is no number up to 0xFFFF, and an empty
    // name. For "DATA/STORAGE/1049=file" the parts are DATA, STORAGE and 1049.
    const qsizetype eq = spec.indexOf(u'=');
    const QStringList key = spec.left(eq).split(u'/');
    bool languageOk = false;
    const uint language = key.value(2).toUInt(&languageOk);
    if (eq < 0 || key.size() != 3 || !languageOk || language > 0xFFFF || key[1].isEmpty())
        throw Error(QStringLiteral("--add takes TYPE/NAME/LANGUAGE=FILE, not \"%1\"").arg(spec));
    bool numeric = false;
    // A numeric first part up to 0xFFFF becomes a numbered type ("23" gives type 23); anything
    // else, such as "DATA", is kept as a named type.
    const uint typeId = key[0].toUInt(&numeric);
    const ResourceType type = numeric && typeId <= 0xFFFF ? ResourceType::number(std::uint16_t(typeId))
                                                          : ResourceType::named(key[0]);
    return {type, key[1], std::uint16_t(language), spec.mid(eq + 1)};
}

QString writeNewEditionId(const EditionFolder& folder)
{
    // The identifier is suggested from the settings' [Info] ProektName and the folder's own name,
    // taken from the absolute path so that a path like "." still yields a real name.
    const QString title =
        folder.settings
            ? ProfileReader::fromFile(folder.settings->filePath()).readString(u"Info", u"ProektName", {})
            : QString();
    const QString editionPath = folder.path;
    const QString id = suggestEditionId(title, QFileInfo(QDir(editionPath).absolutePath()).fileName());
    QFile file(editionPath + u'/' + edition::EditionIdFile);
    // Written as Latin-1 with a trailing newline; a failed open or a write of no bytes stops the
    // build before the book is finished.
    if (!file.open(QIODevice::WriteOnly) || file.write(id.toLatin1() + '\n') <= 0)
        throw Error(QStringLiteral("the edition has no edition.id and one cannot be written there: %1")
                        .arg(file.errorString()));
    return id;
}

// Prints every finding and counts the blocking ones: errors always, warnings too under strict.
int printFindings(const QString& editionPath, const QList<Problem>& problems, bool strict, Console& console)
{
    int blocking = 0;
    for (const Problem& p : problems) {
        const bool blocks = p.severity == Problem::Severity::Error || strict;
        blocking += blocks ? 1 : 0;
        console.err << editionPath << '/' << p.toString(blocks) << "\n";
    }
    console.err.flush();
    return blocking;
}

// The packing's progress on one line of a terminal, in whole percents; nothing when the output goes
// elsewhere (a file, a pipe, an editor's build pane).
class ProgressLine {
public:
    // Whether stderr is a terminal is decided once, and every method below depends on it.
    ProgressLine(QTextStream& err, const PackProgress& progress)
        : m_err(err), m_progress(progress), m_terminal(::isatty(STDERR_FILENO) == 1)
    {
    }

    void show()
    {
        // A total of zero counts as one so the division cannot fail, and the result is capped at
        // 100. Done 30 MB of 120 MB gives 25.
        const qint64 total = std::max<qint64>(m_progress.total, 1);
        const int percent = int(std::min<qint64>(m_progress.done * 100 / total, 100));
        // Reprints only when the whole percent changes, so the 100 ms polling does not flood the
        // terminal.
        if (!m_terminal || percent == m_shown)
            return;
        m_shown = percent;
        // The carriage return brings the cursor back to the line's start, so each report
        // overwrites the last.
        m_err << "\rpacking the book: " << percent << "% of "
              << QString::number(double(m_progress.total) / (1 << 20), 'f', 1) << " MB";
        m_err.flush();
    }

    void end()
    {
        if (!m_terminal)
            return;
        // Forgetting the shown percent makes show() print the final state even when it has not
        // changed, before the newline closes the line.
        m_shown = -1;
        show();
        m_err << "\n";
        m_err.flush();
    }

    // Takes the line away, so that other lines can be printed; the next show() brings it back.
    void clear()
    {
        if (!m_terminal || m_shown < 0)
            return;
        // Carriage return, then the erase-to-end-of-line escape, wipes the progress text; m_shown
        // of -1 makes the next show() draw it again.
        m_err << "\r\x1b[K";
        m_err.flush();
        m_shown = -1;
    }

private:
    QTextStream& m_err;
    const PackProgress& m_progress;
    bool m_terminal;
    int m_shown = -1;
};

void requireFolder(const QString& editionPath)
{
    if (!QFileInfo(editionPath).isDir())
        throw Error(QStringLiteral("%1 is not an edition folder").arg(editionPath));
}

} // namespace

bool checkEdition(const QString& editionPath, bool strict, Console& console)
{
    requireFolder(editionPath);
    const int blocking =
        printFindings(editionPath, EditionChecker(EditionFolder::scan(editionPath)).check(), strict, console);
    if (blocking > 0)
        console.err << blocking << (strict ? " problem(s) under --strict" : " error(s)") << "\n";
    else
        console.out << editionPath << ": ready to build\n";
    return blocking == 0;
}

// The builder gets no edition identifier here: it is settled only after the checks pass, and
// finish takes it.
BuildOutcome buildEdition(const BuildRequest& request, Console& console)
{
    requireFolder(request.editionPath);
    EditionFolder folder = EditionFolder::scan(request.editionPath);
    BookBuilder builder(folder);
    builder.setPlayerFolder(request.playerPath);
    for (const QString& extra : request.extras)
        builder.addExtra(parseExtra(extra));

    // The book is packed while the checks run, and takes its place only once they pass.
    PendingBook book(request.shellPath, request.bookPath);
    PackProgress progress;
    progress.total = builder.packedSize();
    // Both tasks capture locals by reference, so every way out of this function waits for packing
    // before those locals go away.
    auto packing = std::async(std::launch::async, [&] {
        book.writeShell();
        builder.writeEntries(book.package(), &progress);
    });
    auto checking = std::async(std::launch::async, [&] { return EditionChecker(folder).check(); });
    ProgressLine line(console.err, progress);
    // Polls every 100 ms, redrawing the progress line while it waits.
    const auto showUntilReady = [&](auto& future) {
        while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            line.show();
    };
    int blocking = 0;
    try {
        showUntilReady(checking);
        // The progress line is cleared so the findings print on lines of their own.
        line.clear();
        blocking = printFindings(request.editionPath, checking.get(), request.strict, console);
    } catch (...) {
        // If waiting or printing throws, packing is told to stop and awaited before rethrowing,
        // because it still uses book, builder and progress.
        progress.cancelled = true;
        packing.wait();
        throw;
    }
    if (blocking > 0) {
        // Cancelled, packing stops at its next file; book is then destroyed unfinished, so no book
        // appears, and no edition.id has been written yet.
        progress.cancelled = true;
        packing.wait();
        console.err << blocking << (request.strict ? " problem(s) under --strict" : " error(s)")
                    << "; no book was written\n";
        console.err.flush();
        return {};
    }
    // Packing may outlast the checks; progress keeps showing until it ends.
    showUntilReady(packing);
    packing.get(); // a file that could not be read ends the build here
    line.end();

    BuildOutcome outcome;
    // The identifier is written into the folder only here, after the checks and the packing have
    // both succeeded.
    if (!folder.editionIdFile) {
        outcome.editionId = writeNewEditionId(folder);
        console.out << "wrote " << request.editionPath << '/' << edition::EditionIdFile << ": edition "
                    << outcome.editionId
                    << " (keep it with the edition: readers' bookmarks and notes follow it)\n";
    } else {
        outcome.editionId = readEditionId(folder);
    }
    // The directory and trailer carry this identifier, and the finished book then replaces
    // whatever was at bookPath.
    book.finish(outcome.editionId);
    outcome.written = true;
    console.out << "wrote " << request.bookPath << " (edition " << outcome.editionId << ")\n";
    console.out.flush();
    return outcome;
}

} // namespace kvq::builder
