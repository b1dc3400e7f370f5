// Building a large edition must run at least at half the speed of copying its files: writes a
// 2000-page, 200 MB edition (pages of Russian text linked in a chain, each showing a picture; 1000
// pictures), then times the builder's whole run (checks, package, book) against a read/write copy of
// the edition's files with a 1 MB buffer, interleaved round by round, and prints the median ratio
// (goal: at most 2.0). The checks alone are timed too.

#include "BenchStats.h"
#include "BuildRun.h"
#include "EditionChecker.h"
#include "EditionFolder.h"
#include "FileCopy.h"
#include "core/package/Cp1251.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench = kvq::bench;

namespace {

constexpr const char* StepFailed = "a timed step failed";

constexpr int Pages = 2000;
constexpr int Pictures = 1000;
constexpr qint64 PictureSize = 160 * 1024;
constexpr int Rounds = 7;

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray bookText(const QString& text)
{
    return kvq::cp1251::encode(QString(text).replace(u'\n', QStringLiteral("\r\n")));
}

// An edition as an author of a large book would have it; qint64 bytes written.
qint64 writeEdition(const QString& folder)
{
    qint64 total = 0;
    auto put = [&](const QString& name, const QByteArray& bytes) {
        if (!write(folder + u'/' + name, bytes)) {
            std::fprintf(stderr, "cannot write the edition\n");
            std::exit(1);
        }
        total += bytes.size();
    };
    put("settings.ini",
        bookText(
            "[Type]\nProektType=Ebook\n\n[Ebook]\nStyle=1\nImages=1000\nPages=2000\nMedia=0\n\n"
            "[Info]\nProektName=Большая книга\nName=Автор\nSait=https://example.org/\nEmail=a@example.org\n"
            "Tel=1\nPhoto=0\n\n[Addons]\nWordFile=0\nExcelFile=0\n\n[AdvertLinks]\n"
            "PartnerLink=https://example.org/\n\n[Browser]\nLink=https://example.org/\nText=Сайт\n"));
    put("advblock.ini", bookText("[Rebrand]\nZagolovok=Книги\nString1=Первая\nString2=Вторая\nTextLink=Сайт\n"
                                 "BrandLink=https://example.org/\n"));
    put("edition.id", "build-bench-000001\n");
    const QString paragraph =
        QStringLiteral("<p>Съешь же ещё этих мягких французских булок, да выпей чаю, <KvqUser>. ")
            .repeated(5) +
        QStringLiteral("</p>\n");
    for (int n = 1; n <= Pages; ++n) {
        QString page = QStringLiteral("<html><head><title>Страница %1</title></head><body>\n").arg(n);
        for (int k = 0; k < 50; ++k) {
            page += paragraph;
            if (k == 25)
                page += QStringLiteral("<img src=\"im%1\">\n").arg((n - 1) / 2, 3, 10, QLatin1Char('0'));
        }
        page += QStringLiteral("<a href=\"p%1\">дальше</a> <a href=\"p%2\">назад</a>\n</body></html>\n")
                    .arg(n % Pages + 1)
                    .arg((n + Pages - 2) % Pages + 1);
        put(QStringLiteral("p%1.html").arg(n), bookText(page));
    }
    QByteArray picture(PictureSize, Qt::Uninitialized);
    quint32 x = 12345;
    for (int i = 0; i < Pictures; ++i) {
        for (qsizetype b = 0; b < picture.size(); ++b) {
            x = x * 1664525u + 1013904223u;
            picture[b] = char(x >> 24);
        }
        // A whole JPEG as the checks read one: its start, comment segments of the random bytes
        // (each at most 65535 bytes long), its end.
        picture[0] = char(0xFF), picture[1] = char(0xD8);
        for (qsizetype at = 2; at < picture.size() - 2;) {
            const qsizetype length = std::min<qsizetype>(65535, picture.size() - 2 - at - 2);
            picture[at] = char(0xFF), picture[at + 1] = char(0xFE);
            picture[at + 2] = char(length >> 8), picture[at + 3] = char(length & 0xFF);
            at += 2 + length;
        }
        picture[picture.size() - 2] = char(0xFF), picture[picture.size() - 1] = char(0xD9);
        put(QStringLiteral("im%1.jpg").arg(i, 3, 10, QLatin1Char('0')), picture);
    }
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString edition = dir.filePath(QStringLiteral("edition"));
    QDir().mkpath(edition);
    const qint64 bytes = writeEdition(edition);

    // The shell the book is built on: the real one where it is built, else a stand-in of its size.
    QString shell = QStringLiteral(KVQ_SHELL_PATH);
    if (shell.isEmpty() || !QFileInfo::exists(shell)) {
        shell = dir.filePath(QStringLiteral("kavquill"));
        write(shell, QByteArray(24 << 20, 'x'));
    }

    QByteArray discarded;
    QBuffer sink(&discarded);
    sink.open(QIODevice::WriteOnly);
    QTextStream quiet(&sink);
    kvq::builder::Console console{quiet, quiet};
    kvq::builder::BuildRequest request;
    request.editionPath = edition;
    request.bookPath = dir.filePath(QStringLiteral("book"));
    request.shellPath = shell;
    request.strict = true;

    std::vector<double> copy;
    std::vector<double> build;
    std::vector<double> check;
    std::vector<double> ratio;
    for (int round = 0; round < Rounds; ++round) {
        const QString target = dir.filePath(QStringLiteral("copy"));
        copy.push_back(bench::millisOf([&] { return bench::copyFiles(edition, target); }, StepFailed));
        QDir(target).removeRecursively();
        build.push_back(bench::millisOf([&] { return kvq::builder::buildEdition(request, console).written; },
                                        StepFailed));
        QFile::remove(request.bookPath);
        check.push_back(bench::millisOf(
            [&] {
                const auto folder = kvq::builder::EditionFolder::scan(edition);
                return kvq::builder::EditionChecker(folder).check().isEmpty();
            },
            StepFailed));
        ratio.push_back(build.back() / copy.back());
    }
    std::printf("edition: %d pages, %d pictures, %.0f MB; shell %.0f MB\n", Pages, Pictures,
                double(bytes) / 1e6, double(QFileInfo(shell).size()) / 1e6);
    std::printf("copy of its files %.0f ms, build %.0f ms (checks %.0f ms), build / copy %.2f (goal <= 2.0), "
                "build speed %.0f MB/s\n",
                bench::median(copy), bench::median(build), bench::median(check), bench::median(ratio),
                double(bytes) / 1e3 / bench::median(build));
    return 0;
}
