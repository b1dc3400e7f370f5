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

namespace kvq::builder {

namespace {

// "DATA/STORAGE/1049=file" or "23/P1/0=file".
ExtraEntry parseExtra(const QString& spec)
{
    const qsizetype eq = spec.indexOf(u'=');
    const QStringList key = spec.left(eq).split(u'/');
    bool languageOk = false;
    const uint language = key.value(2).toUInt(&languageOk);
    if (eq < 0 || key.size() != 3 || !languageOk || language > 0xFFFF || key[1].isEmpty())
        throw Error(QStringLiteral("--add takes TYPE/NAME/LANGUAGE=FILE, not \"%1\"").arg(spec));
    bool numeric = false;
    const uint typeId = key[0].toUInt(&numeric);
    const ResourceType type = numeric && typeId <= 0xFFFF ? ResourceType::number(std::uint16_t(typeId))
                                                          : ResourceType::named(key[0]);
    return {type, key[1], std::uint16_t(language), spec.mid(eq + 1)};
}

QString writeNewEditionId(const EditionFolder& folder)
{
    const QString title =
        folder.settings
            ? ProfileReader::fromFile(folder.settings->filePath()).readString(u"Info", u"ProektName", {})
            : QString();
    const QString editionPath = folder.path;
    const QString id = suggestEditionId(title, QFileInfo(QDir(editionPath).absolutePath()).fileName());
    QFile file(editionPath + u'/' + edition::EditionIdFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(id.toLatin1() + '\n') <= 0)
        throw Error(QStringLiteral("the edition has no edition.id and one cannot be written there: %1")
                        .arg(file.errorString()));
    return id;
}

int printFindings(const QString& editionPath, const EditionFolder& folder, bool strict, Console& console)
{
    int blocking = 0;
    for (const Problem& p : EditionChecker(folder).check()) {
        blocking += p.severity == Problem::Severity::Error || strict ? 1 : 0;
        console.err << editionPath << '/' << p.toString() << "\n";
    }
    console.err.flush();
    return blocking;
}

void requireFolder(const QString& editionPath)
{
    if (!QFileInfo(editionPath).isDir())
        throw Error(QStringLiteral("%1 is not an edition folder").arg(editionPath));
}

} // namespace

bool checkEdition(const QString& editionPath, bool strict, Console& console)
{
    requireFolder(editionPath);
    const int blocking = printFindings(editionPath, EditionFolder::scan(editionPath), strict, console);
    if (blocking > 0)
        console.err << blocking << (strict ? " problem(s) under --strict" : " error(s)") << "\n";
    else
        console.out << editionPath << ": ready to build\n";
    return blocking == 0;
}

BuildOutcome buildEdition(const BuildRequest& request, Console& console)
{
    requireFolder(request.editionPath);
    QList<ExtraEntry> extras;
    for (const QString& extra : request.extras)
        extras.append(parseExtra(extra));

    EditionFolder folder = EditionFolder::scan(request.editionPath);
    if (const int blocking = printFindings(request.editionPath, folder, request.strict, console)) {
        console.err << blocking << (request.strict ? " problem(s) under --strict" : " error(s)")
                    << "; no book was written\n";
        console.err.flush();
        return {};
    }

    BuildOutcome outcome;
    if (!folder.editionIdFile) {
        outcome.editionId = writeNewEditionId(folder);
        console.out << "wrote " << request.editionPath << '/' << edition::EditionIdFile << ": edition "
                    << outcome.editionId
                    << " (keep it with the edition: readers' bookmarks and notes follow it)\n";
        folder = EditionFolder::scan(request.editionPath);
    } else {
        outcome.editionId = readEditionId(folder);
    }

    BookBuilder builder(folder, outcome.editionId);
    for (const ExtraEntry& extra : extras)
        builder.addExtra(extra);
    builder.writeBook(request.shellPath, request.bookPath);
    outcome.written = true;
    console.out << "wrote " << request.bookPath << " (edition " << outcome.editionId << ")\n";
    console.out.flush();
    return outcome;
}

} // namespace kvq::builder
