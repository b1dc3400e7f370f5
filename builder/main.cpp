// kavquill-build: packs an edition folder into a book, lists or extracts a book's package.

#include "BookBuilder.h"
#include "EditionChecker.h"
#include "EditionFolder.h"
#include "core/package/EditionFiles.h"
#include "core/package/Package.h"
#include "core/platform/Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

using namespace kvq;
using namespace kvq::builder;

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}
QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

int listBook(const QString& bookPath)
{
    const Package package = Package::open(bookPath);
    out() << "edition " << package.editionId() << "\n";
    out()
        << QStringLiteral("%1  %2  %3  %4\n").arg("type", -8).arg("name", -12).arg("lang", 5).arg("size", 10);
    for (const PackageEntry& e : package.entries()) {
        out() << QStringLiteral("%1  %2  %3  %4\n")
                     .arg(e.type.toText(), -8)
                     .arg(e.name, -12)
                     .arg(e.language, 5)
                     .arg(e.size, 10);
    }
    return 0;
}

int extractBook(const QString& bookPath, const QString& dirPath)
{
    const Package package = Package::open(bookPath);
    for (const PackageEntry& e : package.entries()) {
        QString folder = dirPath + u'/' + (e.type.isNumber() ? QString::number(e.type.id()) : e.type.name());
        if (e.language != LANG_NEUTRAL)
            folder += u'/' + QString::number(e.language);
        QDir().mkpath(folder);
        QFile file(folder + u'/' + e.name);
        const QByteArrayView bytes = package.data(e);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size())
            throw Error(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    }
    QFile id(dirPath + u'/' + edition::EditionIdFile);
    if (id.open(QIODevice::WriteOnly))
        id.write(package.editionId().toLatin1() + '\n');
    out() << "extracted " << package.entries().size() << " entries into " << dirPath << "\n";
    return 0;
}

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

int buildBook(const QString& editionPath, const QString& bookPath, QString shellPath, bool strict,
              const QStringList& extras)
{
    if (!QFileInfo(editionPath).isDir())
        throw Error(QStringLiteral("%1 is not an edition folder").arg(editionPath));
    const EditionFolder folder = EditionFolder::scan(editionPath);
    const QList<Problem> problems = EditionChecker(folder).check();
    int errors = 0;
    for (const Problem& p : problems) {
        const bool fatal = p.severity == Problem::Severity::Error || strict;
        errors += fatal ? 1 : 0;
        err() << editionPath << '/' << p.toString() << "\n";
    }
    if (errors > 0) {
        err() << errors << (strict ? " problem(s) under --strict" : " error(s)") << "; no book was written\n";
        return 1;
    }

    if (!folder.editionIdFile) {
        const QString id = suggestEditionId(QFileInfo(editionPath).fileName());
        QFile file(editionPath + u'/' + edition::EditionIdFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(id.toLatin1() + '\n') <= 0)
            throw Error(QStringLiteral("the edition has no edition.id and one cannot be written there"));
        file.close();
        err() << "created " << file.fileName() << " (" << id
              << "): keep it with the edition, readers' bookmarks and notes follow it\n";
        return buildBook(editionPath, bookPath, shellPath, strict, extras);
    }

    BookBuilder builder(folder, readEditionId(folder));
    for (const QString& extra : extras)
        builder.addExtra(parseExtra(extra));
    if (shellPath.isEmpty())
        shellPath = QCoreApplication::applicationDirPath() + QStringLiteral("/kavquill");
    builder.writeBook(shellPath, bookPath);
    out() << "wrote " << bookPath << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavquill-build"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Packs an edition folder into a Kavquill book."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("edition"), QStringLiteral("the edition folder"));
    const QCommandLineOption output({"o", "output"}, "the book to write", "BOOK");
    const QCommandLineOption shell("shell", "the shell executable (default: kavquill beside this program)",
                                   "PATH");
    const QCommandLineOption strict("strict", "treat warnings as errors");
    const QCommandLineOption add("add", "add an entry by hand, e.g. DATA/STORAGE/1049=file",
                                 "TYPE/NAME/LANG=FILE");
    const QCommandLineOption list("list", "print the package of a book", "BOOK");
    const QCommandLineOption extract("extract", "write the package of a book into a folder", "BOOK");
    parser.addOptions({output, shell, strict, add, list, extract});
    parser.process(app);

    try {
        if (parser.isSet(list))
            return listBook(parser.value(list));
        if (parser.isSet(extract)) {
            if (parser.positionalArguments().size() != 1)
                parser.showHelp(2);
            return extractBook(parser.value(extract), parser.positionalArguments().first());
        }
        if (parser.positionalArguments().size() != 1 || !parser.isSet(output))
            parser.showHelp(2);
        return buildBook(parser.positionalArguments().first(), parser.value(output), parser.value(shell),
                         parser.isSet(strict), parser.values(add));
    } catch (const Error& e) {
        err() << "kavquill-build: " << e.text() << "\n";
        return 1;
    }
}
