// The book's word index on a 2000-page, 100 MB edition of Russian pages: building the edition into a
// book (the index included) against copying its files; the first search of a run against `grep -c`
// over the same pages; the memory the first search takes; the index's size against the pages' text.
// References are measured in the same run; rounds interleaved, medians printed.
// Goals: first search <= 0.05 of the grep, memory growth <= 30 MB, index <= 35% of the pages,
// build <= 3.0 of the copy.

#include "BenchStats.h"
#include "BuildRun.h"
#include "FileCopy.h"
#include "core/package/Cp1251.h"
#include "core/package/Package.h"
#include "core/package/Resources.h"
#include "core/viewer/BookSearch.h"
#include "core/viewer/SearchIndex.h"
#include "core/viewer/SearchIndexFormat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench = kvq::bench;
using namespace kvq;

namespace {

constexpr int Pages = 2000;
constexpr qsizetype PageChars = 100 * 1000 * 1000 / Pages;
constexpr int Rounds = 3;
constexpr const char* StepFailed = "a timed step failed";

// Stems of common Russian words with the endings of their forms: a vocabulary of a few thousand
// words, drawn with a skew to the front as words are in real prose.
const char* const stems[] = {
    "дорог",  "книг",  "страниц", "город",    "работ",   "вод",    "земл",    "природ", "истори", "школ",
    "семь",   "дом",   "лес",     "пол",      "рек",     "гор",    "сад",     "мир",    "народ",  "жизн",
    "стран",  "мысл",  "слов",    "голос",    "рук",     "ног",    "дел",     "час",    "ден",    "ноч",
    "утр",    "вечер", "зим",     "весн",     "лет",     "осен",   "снег",    "дожд",   "ветр",   "солнц",
    "неб",    "звезд", "лун",     "мор",      "берег",   "пут",    "поезд",   "станци", "площад", "улиц",
    "окн",    "двер",  "стен",    "стол",     "стул",    "кухн",   "печ",     "хлеб",   "молок",  "мяс",
    "рыб",    "ягод",  "гриб",    "цвет",     "трав",    "дерев",  "лист",    "корн",   "птиц",   "зверь",
    "собак",  "кошк",  "лошад",   "коров",    "учител",  "ученик", "врач",    "мастер", "кузнец", "купц",
    "царств", "войн",  "побед",   "праздник", "песн",    "сказк",  "правд",   "вер",    "надежд", "любв",
    "памят",  "судьб", "дорожк",  "тропинк",  "мельниц", "ярмарк", "самовар", "чайник", "кружк",  "ложк"};
const char* const endings[] = {"а",  "ы",  "е", "у",  "ой", "ою", "ам",  "ами", "ах", "",
                               "ом", "ов", "и", "ей", "ях", "ям", "ями", "ию",  "ия", "ий"};
const char* const joiners[] = {"и",   "в", "на", "по", "с",   "к",   "от", "до", "за", "под",
                               "над", "о", "у",  "не", "что", "как", "но", "а",  "же", "уже"};

struct Random {
    std::uint32_t state;
    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Skewed to small numbers: the first words of a list come most often.
    std::size_t skewed(std::size_t n)
    {
        const double r = double(next() % 10000) / 10000.0;
        return std::size_t(double(n) * r * r * r);
    }
};

// A page of paragraphs of Russian-like prose with inline markup, a picture address, the reader's
// name every fifteen paragraphs and character references; the searched word on every fiftieth page.
QByteArray page(int number)
{
    Random random{std::uint32_t(number) * 2654435761u};
    QString text =
        QStringLiteral("<html><head><title>Глава %1</title><style>p{margin:0}</style></head><body>\r\n")
            .arg(number);
    int paragraph = 0;
    while (text.size() < PageChars - 600) {
        text += QStringLiteral("<p>");
        if (paragraph % 15 == 0)
            text += QStringLiteral("Дорогой <KvqUser>, ");
        for (int w = 0; w < 60; ++w) {
            QString word;
            if (random.next() % 3 == 0)
                word = QString::fromUtf8(joiners[random.next() % std::size(joiners)]);
            else
                word = QString::fromUtf8(stems[random.skewed(std::size(stems))]) +
                       QString::fromUtf8(endings[random.skewed(std::size(endings))]);
            text += (w % 17 == 5) ? QStringLiteral("<b>%1</b>").arg(word) : word;
            text += (w % 13 == 12) ? QStringLiteral(", &laquo;") : QStringLiteral(" ");
        }
        if (number % 50 == 0 && paragraph == 3)
            text += QStringLiteral("старинный граммофон ");
        text += QStringLiteral("&raquo;.</p>\r\n");
        ++paragraph;
    }
    text += QStringLiteral("<a href=\"p%1\">дальше</a></body></html>\r\n").arg(number % Pages + 1);
    return cp1251::encode(text);
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The edition folder; returns the bytes of its pages.
qint64 writeEdition(const QString& folder)
{
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        if (!write(folder + u'/' + name, bytes)) {
            std::fprintf(stderr, "cannot write the edition\n");
            std::exit(1);
        }
    };
    const auto bookText = [](const char* text) {
        return cp1251::encode(QString::fromUtf8(text).replace(u'\n', QStringLiteral("\r\n")));
    };
    put(QStringLiteral("settings.ini"),
        bookText(
            "[Type]\nProektType=Ebook\n\n[Ebook]\nStyle=1\nImages=0\nPages=2000\nMedia=0\n\n"
            "[Info]\nProektName=Большая книга\nName=Автор\nSait=https://example.org/\nEmail=a@example.org\n"
            "Tel=1\nPhoto=0\n\n[Addons]\nWordFile=0\nExcelFile=0\n\n[AdvertLinks]\n"
            "PartnerLink=https://example.org/\n\n[Browser]\nLink=https://example.org/\nText=Сайт\n"));
    put(QStringLiteral("advblock.ini"),
        bookText("[Rebrand]\nZagolovok=Книги\nString1=Первая\nString2=Вторая\n"
                 "TextLink=Сайт\nBrandLink=https://example.org/\n"));
    put(QStringLiteral("edition.id"), "search-bench-000001\n");
    qint64 pages = 0;
    for (int n = 1; n <= Pages; ++n) {
        const QByteArray bytes = page(n);
        put(QStringLiteral("p%1.html").arg(n), bytes);
        pages += bytes.size();
    }
    return pages;
}

// The process's resident memory, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString edition = dir.filePath(QStringLiteral("edition"));
    QDir().mkpath(edition);
    const qint64 pageBytes = writeEdition(edition);
    // The shell the book is built on: the real one where it is built, else a stand-in of its size.
    QString shell = QStringLiteral(KVQ_SHELL_PATH);
    if (shell.isEmpty() || !QFileInfo::exists(shell)) {
        shell = dir.filePath(QStringLiteral("kavquill"));
        write(shell, QByteArray(24 << 20, 'x'));
    }

    QByteArray discarded;
    QBuffer sink(&discarded);
    sink.open(QIODevice::WriteOnly);
    QTextStream quiet(&sink); // what the builder says is printed only when it fails
    builder::Console console{quiet, quiet};
    builder::BuildRequest request;
    request.editionPath = edition;
    request.bookPath = dir.filePath(QStringLiteral("book"));
    request.shellPath = shell;

    const QString rare = QStringLiteral("граммофона"); // a form of the word the pages hold
    const QByteArray rareStored = cp1251::encode(QStringLiteral("граммофон"));
    const QString common = QStringLiteral("дорогами");
    // The word as the pages store it (Windows-1251), given to grep in a file: its arguments are UTF-8.
    const QString patternFile = dir.filePath(QStringLiteral("pattern"));
    write(patternFile, rareStored + '\n');
    std::vector<double> copy, build, buildRatio, grep, check, query, first, firstRatio, queryRatio,
        firstCommon, again, growth, copiedOpen, copiedGrowth;
    qint64 indexBytes = 0;
    for (int round = 0; round < Rounds; ++round) {
        const QString target = dir.filePath(QStringLiteral("copy"));
        copy.push_back(bench::millisOf([&] { return bench::copyFiles(edition, target); }, StepFailed));
        QDir(target).removeRecursively();
        QFile::remove(request.bookPath);
        build.push_back(
            bench::millisOf([&] { return builder::buildEdition(request, console).written; }, StepFailed));
        buildRatio.push_back(build.back() / copy.back());

        // grep -c over the pages as they lie in the folder, as a reader would search them.
        QProcess process;
        process.setProcessEnvironment([] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
            return env;
        }());
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral("grep"), {QStringLiteral("-rcFf"), patternFile, edition});
        process.waitForFinished(-1);
        grep.push_back(bench::millis(clock));
        const int grepPages = int(process.readAllStandardOutput().count(":1\n"));

        // A fresh run of the book: its package opened, the first search asked.
        const Package package = Package::open(request.bookPath);
        const Resources resources(package);
        if (const PackageEntry* entry =
                package.find(ResourceType::named(search_index::EntryType), search_index::EntryName))
            indexBytes = qint64(entry->size);
        const double before = residentMb();
        clock.restart();
        BookSearch search(resources, QStringLiteral("Мария"), request.bookPath);
        // What opening the panel starts: the index checked whole (its checksum) and opened.
        search.prepare();
        const bool indexed = search.usesIndex();
        check.push_back(bench::millis(clock));
        clock.restart();
        const std::size_t found = search.find(rare).size();
        query.push_back(bench::millis(clock));
        first.push_back(check.back() + query.back());
        growth.push_back(residentMb() - before);
        firstRatio.push_back(first.back() / grep.back());
        queryRatio.push_back(query.back() / grep.back());
        if (!indexed || found != std::size_t(Pages / 50) || grepPages != Pages / 50)
            std::fprintf(stderr, "index %d, found %zu pages, grep %d\n", int(indexed), found, grepPages);
        // The other way in: the index copied into an unnamed file in memory, then opened there.
        if (const PackageEntry* entry =
                package.find(ResourceType::named(search_index::EntryType), search_index::EntryName)) {
            const double beforeCopy = residentMb();
            clock.restart();
            const std::unique_ptr<SearchIndex> copied =
                SearchIndex::fromEntry(package.unverifiedData(*entry));
            copiedOpen.push_back(bench::millis(clock));
            copiedGrowth.push_back(residentMb() - beforeCopy);
        }
        clock.restart();
        const std::size_t foundCommon = search.find(common).size();
        firstCommon.push_back(bench::millis(clock));
        clock.restart();
        search.find(rare);
        again.push_back(bench::millis(clock));
        if (round == 0)
            std::printf("the common word is on %zu pages\n", foundCommon);
    }
    std::printf("edition: %d pages, %.1f MB of pages\n", Pages, double(pageBytes) / 1e6);
    std::printf(
        "build (index included) %.0f ms, copy of the files %.0f ms, build / copy %.2f (goal <= 3.0)\n",
        bench::median(build), bench::median(copy), bench::median(buildRatio));
    std::printf(
        "first search %.2f ms (the index checked and opened %.2f ms, the query %.2f ms), grep -c %.1f ms\n",
        bench::median(first), bench::median(check), bench::median(query), bench::median(grep));
    std::printf("first search / grep %.3f (goal <= 0.05), the query alone / grep %.3f\n",
                bench::median(firstRatio), bench::median(queryRatio));
    std::printf("first search of a word on most pages %.1f ms, a search again %.2f ms\n",
                bench::median(firstCommon), bench::median(again));
    std::printf("memory growth of the first search %.1f MB (goal <= 30)\n", bench::median(growth));
    std::printf("the index copied into memory and opened there instead: %.2f ms, memory growth %.1f MB\n",
                bench::median(copiedOpen), bench::median(copiedGrowth));
    std::printf("index %.1f MB, %.1f%% of the pages (goal <= 35%%)\n", double(indexBytes) / 1e6,
                100.0 * double(indexBytes) / double(pageBytes));
    return 0;
}
