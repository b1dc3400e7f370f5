/*
 * Sets up and times one page switch in the viewer. writeTwoPageBook writes the same two linked
 * pages twice: into a book, naming resources, and into a folder, naming files. ViewerPageSwitch
 * wires the book to a view. showFirstPage must run before clickNext, which clicks the page's link
 * and times the wait until the next page's title reads loadedTitle.
 */
#include "PageSwitch.h"

#include "BenchStats.h"
#include "core/package/Cp1251.h"
#include "core/package/PackageWriter.h"
#include "core/viewer/PageRules.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kvq::bench {

namespace {

// Picture ids are number * 10 + i, so page 1 uses im010 to im012 and page 2 uses im020 to im022.
constexpr int Pictures = 3;

QByteArray jpeg(int seed)
{
    QImage image(320, 240, QImage::Format_RGB32);
    // The hue is seed * 40 mod 360, so each picture gets its own colour: seed 12 gives 480 mod 360
    // = 120.
    image.fill(QColor::fromHsv(seed * 40 % 360, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QString loadedTitle(int number)
{
    return QStringLiteral("page %1 loaded").arg(number);
}

// A page of about 20 KB with three pictures and a link to the other page. `link` and `picture` give
// how the page names the other page and its pictures: by resource name in the book, by file name on
// disk. When the page and its pictures have loaded, its title says so.
QByteArray pageText(int number, const QString& link, const QString& pictureSuffix)
{
    // After .arg(number) fills %1, the two-argument .arg fills the lowest placeholders left: %2
    // gets the link and %3 gets the loaded title.
    QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                  "charset=windows-1251\"><script>addEventListener('load', function () "
                                  "{ document.title = '%3'; });</script></head><body><h1>Страница %1</h1>"
                                  "<a id=\"next\" href=\"%2\">дальше</a>")
                       .arg(number)
                       .arg(link, loadedTitle(number));
    for (int i = 0; i < Pictures; ++i)
        html += QStringLiteral("<img src=\"im%1%2\">")
                    .arg(number * 10 + i, 3, 10, QLatin1Char('0'))
                    .arg(pictureSuffix);
    // Counts characters, not bytes. Windows-1251 takes one byte per character, so the encoded page
    // also comes to about 20 KB.
    for (int i = 0; html.size() < 20 * 1024; ++i)
        html +=
            QStringLiteral("<p>Абзац %1 этой страницы: текст книги о самом главном для читателя.</p>").arg(i);
    return cp1251::encode(html + QStringLiteral("</body></html>"));
}

} // namespace

void writeTwoPageBook(const QString& bookPath, const QString& folder)
{
    PackageWriter writer;
    writer.setEditionId("kvq-bench");
    for (int number : {1, 2}) {
        // 3 - number points each page at the other, so P1 links to p2 and P2 links to p1.
        writer.add(ResourceType::number(RT_HTML), QStringLiteral("P%1").arg(number), 0,
                   pageText(number, QStringLiteral("p%1").arg(3 - number), QString()));
        for (int i = 0; i < Pictures; ++i) {
            const int id = number * 10 + i;
            writer.add(ResourceType::number(RT_HTML), QStringLiteral("IM%1").arg(id, 3, 10, QLatin1Char('0')),
                       0, jpeg(id));
            QFile picture(folder + QStringLiteral("/im%1.jpg").arg(id, 3, 10, QLatin1Char('0')));
            picture.open(QIODevice::WriteOnly);
            picture.write(jpeg(id));
        }
        QFile file(folder + QStringLiteral("/p%1.html").arg(number));
        file.open(QIODevice::WriteOnly);
        file.write(pageText(number, QStringLiteral("p%1.html").arg(3 - number), QStringLiteral(".jpg")));
    }
    QFile book(bookPath);
    book.open(QIODevice::WriteOnly);
    // The book is 64 KB of 0x7f bytes followed by the package that the writer built.
    book.write(QByteArray(64 * 1024, '\x7f') + writer.build());
}

void ViewerPageSwitch::PrintingReporter::report(const QString& text)
{
    std::fprintf(stderr, "error: %s\n", qPrintable(text));
}

// Members are built in the header's declaration order, not the order of this list. So m_view,
// m_reporter and m_desktop exist before m_adapter takes them, and m_reading exists before
// m_handler. Reordering the declarations would pass references to members not yet built.
ViewerPageSwitch::ViewerPageSwitch(const QString& bookPath)
    : m_bookPath(bookPath), m_package(Package::open(bookPath)), m_resources(m_package),
      m_res(m_package, bookPath), m_adapter(m_view, m_res, m_desktop, m_reporter),
      m_handler(m_resources, m_reading, [this] { return m_bookPath; }, m_adapter, {})
{
    m_reading.setReaderName(QStringLiteral("Мария"));
    // Each navigation the adapter makes is first put to the handler.
    m_adapter.setBeforeNavigate([this](const QString& url) { return m_handler.beforeNavigate(url); });
}

bool ViewerPageSwitch::showFirstPage()
{
    m_view.resize(1024, 768);
    m_view.show();
    m_adapter.navigate(QStringLiteral("about:blank"));
    m_adapter.navigate(pagerules::resourceAddress(m_bookPath, QStringLiteral("P1")));
    return waitLoaded(m_adapter.page());
}

double ViewerPageSwitch::clickNext(int nextPage)
{
    return bench::clickNext(m_adapter.page(), nextPage, "page viewer");
}

// The engine's load signal is not used: after a link that the view cancels and replaces with a
// load of its own, it now and then reports the load as aborted although the page goes on to load
// in full.
double clickNext(QWebEnginePage* page, int nextPage, const char* side)
{
    QEventLoop loop;
    const QString expected = loadedTitle(nextPage);
    const auto connection =
        QObject::connect(page, &QWebEnginePage::titleChanged, &loop, [&](const QString& title) {
            if (title == expected)
                loop.quit();
        });
    // Caps the wait at 20 s. A timeout also ends the loop, so the title check below tells success
    // from timeout.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    // runJavaScript returns at once. The click happens inside the timed loop.
    page->runJavaScript(QStringLiteral("document.getElementById('next').click()"));
    loop.exec();
    const double micros = bench::micros(timer);
    QObject::disconnect(connection);
    if (page->title() != expected) {
        std::fprintf(stderr, "%s: page %d did not load\n", side, nextPage);
        std::exit(1);
    }
    return micros;
}

bool waitLoaded(QWebEnginePage* page)
{
    QEventLoop loop;
    bool ok = false;
    // A failed load does not end the wait; only a successful one does. Otherwise the 20 s timer
    // ends it, and ok keeps whatever the last report was.
    QObject::connect(page, &QWebEnginePage::loadFinished, &loop, [&](bool finished) {
        ok = finished;
        if (finished)
            loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return ok;
}

} // namespace kvq::bench
