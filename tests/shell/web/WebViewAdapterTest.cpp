// The page viewer against the real web engine: a book file made here, the res scheme serving it, the
// adapter reporting to the real navigation handler, and desktop handlers that record what they got.

#include "shell/web/WebViewAdapter.h"

#include "core/package/Cp1251.h"
#include "core/package/Package.h"
#include "core/package/PackageWriter.h"
#include "core/package/Resources.h"
#include "core/platform/AddressHandlers.h"
#include "core/platform/Error.h"
#include "core/platform/ErrorReporter.h"
#include "core/state/ReadingState.h"
#include "core/viewer/NavigationHandler.h"
#include "core/viewer/PageRules.h"
#include "core/viewer/PageText.h"
#include "core/viewer/SearchSnippet.h"
#include "shell/platform/DesktopServices.h"
#include "shell/platform/WebEngineSetup.h"
#include "shell/web/PageHitFinder.h"
#include "shell/web/ResSchemeHandler.h"
#include "support/FileBytes.h"
#include "support/LoopbackWebServer.h"
#include "support/PagePress.h"
#include "support/RecordingReporter.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>
#include <functional>
#include <memory>
#include <optional>

using namespace kvq;

namespace {

using kvq::test::RecordingReporter;

constexpr int timeoutMs = 20000;

// The desktop's own handlers, which a test can make fail as a desktop call may.
class SwitchableDesktop : public DesktopServices {
public:
    bool failing = false;
    bool openUrl(const QString& address) override
    {
        if (failing)
            throw Error(QStringLiteral("desktop refused ") + address);
        return DesktopServices::openUrl(address);
    }
};

// The web page a link reaches: it names the path it was asked for, and links on.
QByteArray webPage(const QByteArray& path)
{
    return "<html><head><title>web</title></head><body><p id=\"web\">Веб-страница " + path +
           "</p><a id=\"next\" href=\"/two\">дальше</a></body></html>";
}

QByteArray picture(const char* format, QColor colour)
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 1x1 GIF: Qt reads GIF but cannot write it.
const QByteArray tinyGif =
    QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c000000000100"
                        "0100000202440100"
                        "3b");

QByteArray page(const QString& html)
{
    return cp1251::encode(
        QStringLiteral(
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
            "</head>") +
        html + QStringLiteral("</html>"));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
             qPrintable(path));
}

// One page view with everything the main window would give it, and nothing of the main window.
struct Host {
    Host(const QString& bookPath, const Resources& resources, const Package& package)
        : res(package, bookPath), adapter(view, res, desktop, reporter),
          handler(resources, reading, [bookPath] { return bookPath; }, adapter,
                  {[this] { clicks << "mult"; }, [this] { clicks << "wordbut"; },
                   [this] { clicks << "excelbut"; }})
    {
        reading.setReaderName(QStringLiteral("Мария"));
        adapter.setBeforeNavigate([this](const QString& url) {
            reported << url;
            return handler.beforeNavigate(url);
        });
        view.resize(900, 700);
        view.show();
    }

    // Runs a script in the page and waits for its value.
    QVariant js(const QString& script)
    {
        std::optional<QVariant> result;
        adapter.page()->runJavaScript(script, [&result](const QVariant& value) { result = value; });
        (void)QTest::qWaitFor([&result] { return result.has_value(); }, timeoutMs);
        return result.value_or(QVariant());
    }

    bool shows(const QString& elementId)
    {
        return js(QStringLiteral("document.getElementById('%1') !== null").arg(elementId)).toBool();
    }

    void click(const QString& elementId)
    {
        js(QStringLiteral("document.getElementById('%1').click(); true").arg(elementId));
    }

    // A reader's click on the element, until `done` holds.
    bool press(const QString& elementId, const std::function<bool()>& done)
    {
        return test::pressElement(
            view, [this](const QString& script) { return js(script); }, elementId, done);
    }

    // The view as the show phase starts it; true once the element shows.
    bool start(const QString& startPage, const QString& bookPath, const QString& elementId)
    {
        reading.setPageLoaded(false); // navigate() reports before it returns
        adapter.navigate(QStringLiteral("about:blank"));
        adapter.navigate(pagerules::resourceAddress(bookPath, startPage));
        return waitFor(elementId);
    }

    bool waitFor(const QString& elementId)
    {
        return QTest::qWaitFor([&] { return shows(elementId); }, timeoutMs);
    }

    // The element's text; empty while there is no such element.
    QString text(const QString& elementId)
    {
        return js(QStringLiteral("(e => e ? e.textContent : '')(document.getElementById('%1'))")
                      .arg(elementId))
            .toString();
    }

    // Marks the document shown now, to tell later whether it is still the same one (not reloaded).
    void markDocument() { js(QStringLiteral("document.documentElement.dataset.mark = 'same'; true")); }
    bool sameDocument()
    {
        return js(QStringLiteral("document.documentElement.dataset.mark === 'same'")).toBool();
    }

    QWebEngineView view;
    RecordingReporter reporter;
    SwitchableDesktop desktop;
    ResSchemeHandler res;
    WebViewAdapter adapter;
    ReadingState reading;
    QStringList clicks;
    QStringList reported;
    NavigationHandler handler;
};

} // namespace

class WebViewAdapterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startPageShowsNameAndEveryPicture();
    void startPageP7IsTheFirstPageShown();
    void linkClickShowsTheNextPage();
    void missingPageKeepsThePageShown();
    void inPageAnchorStaysInThePage();
    void mailLinkGoesToTheDesktopAndThePageStays();
    void webLinkLoadsInTheView();
    void webLinkWithTargetGoesToTheDesktop();
    void pageScriptStepsThroughTheBooksHistoryNotTheEngines();
    void desktopErrorInAnEngineCallbackIsReported_data();
    void desktopErrorInAnEngineCallbackIsReported();
    void noProgramForTheAddressIsTold_data();
    void noProgramForTheAddressIsTold();
    void pagesCannotLoadPicturesOfOtherFiles();
    void pagesCannotReachTheReadersFiles();
    void bookPageReachesNothingOutsideWithoutTheReader();
    void pageLargerThanTwoMegabytesShows();
    void selectionAndContextMenuReachTheWindow();
    void viewGoingFirstLeavesAdapterSafe();
    void hitFinderSelectsTheChosenHit_data();
    void hitFinderSelectsTheChosenHit();
    void hitFinderCountsSpellingsAsTheEnginesFind_data();
    void hitFinderCountsSpellingsAsTheEnginesFind();
    void reportedAddress_data();
    void reportedAddress();
    void contentType_data();
    void contentType();

private:
    QStringList opened() const;

    QTemporaryDir m_dir;
    QString m_openedLog;
    QString m_bookPath;
    QString m_spellingsPage;
    QString m_otherBookPath;
    std::unique_ptr<test::LoopbackWebServer> m_web;
    std::optional<Package> m_package;
    std::optional<Package> m_otherPackage;
    std::unique_ptr<Resources> m_resources;
    std::unique_ptr<Host> m_host;
};

void WebViewAdapterTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_web = std::make_unique<test::LoopbackWebServer>(webPage);

    // The book lies where a reader's path can break a careless address: a space, "#", "%", Cyrillic,
    // a "/P" and a picture word in its folders.
    const QString folder = m_dir.path() + QStringLiteral("/Petr #1 100% Книги navpic");
    QVERIFY(QDir().mkpath(folder));
    m_bookPath = folder + QStringLiteral("/book");
    m_otherBookPath = m_dir.path() + QStringLiteral("/other-book");

    const QString web = m_web->base();
    const QString otherAddress = pagerules::resourceAddress(m_otherBookPath, "IM000");
    PackageWriter w;
    w.setEditionId("kvq-webview");
    auto add = [&w](const char* name, const QByteArray& bytes) {
        w.add(ResourceType::number(RT_HTML), name, 0, bytes);
    };
    add("P1",
        page(QStringLiteral("<body background=\"navfonpic\"><p id=\"hello\">Здравствуйте, <KvqUser>! Это "
                            "первая страница.</p>"
                            "<img id=\"jpeg\" src=\"im000\"><img id=\"jpeg2\" src=\"IM001\"><img id=\"gif\" "
                            "src=\"im002\">"
                            "<img id=\"png\" src=\"mainpic\">"
                            "<a id=\"to5\" href=\"p5\">дальше</a> <a id=\"to20\" href=\"p20\">нет такой</a> "
                            "<a id=\"anchor\" href=\"#part2\">ниже</a> <a id=\"mail\" "
                            "href=\"mailto:author@example.org\">почта</a> "
                            "<a id=\"toweb\" href=\"%1/\">сайт</a> <a id=\"towebtab\" href=\"%1/tab\" "
                            "target=\"_blank\">окно</a>"
                            "<div style=\"height:3000px\"></div><p id=\"part2\">Часть 2</p></body>")
                 .arg(web)));
    add("P5", page(QStringLiteral(
                  "<body><p id=\"p5\">Пятая страница для <KvqUser></p><img id=\"single\" src='im000'>"
                  "<a id=\"self\" href=\"p5\">снова</a> <a id=\"to1\" href=\"P1\">к началу</a></body>")));
    // The same word four times, each with letters around it that tell them apart.
    add("P11", page(QStringLiteral("<body><p id=\"p11\">Самовар первый. Второй самовар. И третий САМОВАР."
                                   "</p><p>Четвёртый самовар.</p></body>")));
    // One word spelt three ways, and two words apart only by the breve of "й".
    m_spellingsPage = QStringLiteral("<body><p id=\"p12\">ёлочка в лесу, «Ёлочка» на опушке, елочка у дома. "
                                     "Мои книги и мой стол.</p></body>");
    add("P12", page(m_spellingsPage));
    add("P7",
        page(QStringLiteral("<body><p id=\"p7\">Седьмая страница</p><a id=\"to1\" href=\"p1\">к началу</a> "
                            "<a id=\"odd\" href=\"стр 5\">странная ссылка</a></body>")));
    // A page that tries every way into the reader's files: a picture, a frame, fetch and a synchronous
    // request. The frame's page, were it shown, would ask the web server for a picture.
    writeFile(m_dir.path() + "/secret.txt", "SECRET-OF-THE-READER");
    writeFile(m_dir.path() + "/disk.png", picture("PNG", Qt::magenta));
    writeFile(m_dir.path() + "/leak.html",
              QStringLiteral("<html><body><img src=\"%1/leaked\"></body></html>").arg(web).toUtf8());
    add("P10", page(QStringLiteral("<body><p id=\"p10\">Чужие файлы</p>"
                                   "<img id=\"disk\" src=\"file://%1/disk.png\">"
                                   "<iframe id=\"frame\" src=\"file://%1/leak.html\"></iframe></body>")
                        .arg(m_dir.path())));
    add("P9", page(QStringLiteral(
                       "<body><p id=\"p9\">Чужие картинки</p><img id=\"own\" src=\"im000\">"
                       "<img id=\"other\" src=\"%1\"><img id=\"etc\" src=\"res:///etc/hostname\"></body>")
                       .arg(otherAddress)));
    // A page that tries every way out of the book on its own, then offers the reader two links.
    const QString ws = QString(web).replace(QStringLiteral("http:"), QStringLiteral("ws:"));
    add("P13",
        page(QStringLiteral(
                 "<head><meta http-equiv=\"refresh\" content=\"0;url=%1/refresh\">"
                 "<link rel=\"prefetch\" href=\"%1/prefetch\"><link rel=\"preconnect\" href=\"%1\">"
                 "</head>"
                 "<body><p id=\"p13\">Страница с подвохом для <KvqUser></p>"
                 "<img src=\"%1/picture.png\"><iframe src=\"%1/frame\"></iframe>"
                 "<iframe src=\"data:text/html,<p>made by the page</p>\"></iframe>"
                 "<iframe srcdoc=\"<script>top.location = '%1/top';</script>\"></iframe>"
                 "<form id=\"form\" method=\"post\" action=\"%1/form\"><input name=\"n\" value=\"x\"></form>"
                 "<a id=\"flood\" href=\"#\" onclick=\"for (let i = 0; i < 30; ++i) window.open('%1/flood' + "
                 "i);"
                 " return false;\">много окон</a> <a id=\"mail\" href=\"mailto:author@example.org\">почта</a>"
                 "<script>"
                 "const text = document.body.innerText;"
                 "const attempt = f => new Promise(done => { try { Promise.resolve(f(done)).then(done, "
                 "done); }"
                 " catch (e) { done(); } });"
                 "const tries = [attempt(() => navigator.sendBeacon('%1/beacon', text)),"
                 " attempt(() => { new Image().src = '%1/image?' + encodeURIComponent(text); }),"
                 " attempt(() => { const x = new XMLHttpRequest(); x.open('GET', '%1/xhr'); x.send(); }),"
                 " attempt(() => fetch('%1/fetch', {method: 'POST', body: text})),"
                 " attempt(() => fetch('http://kvq-leak.invalid/lookup')),"
                 " attempt(done => { const s = new WebSocket('%2/socket'); s.onclose = done; s.onerror = "
                 "done; })];"
                 "for (let i = 0; i < 30; ++i) window.open('%1/popup' + i);"
                 "window.open('httpx://example.org/');"
                 "location.href = 'mailto:author@example.org?attach=/etc/passwd';"
                 "setTimeout(() => document.getElementById('form').submit(), 0);"
                 "setTimeout(() => { location.href = '%1/script'; }, 0);"
                 "Promise.all(tries).then(() => { document.body.dataset.tried = 'yes'; });"
                 "</script><link rel=\"stylesheet\" href=\"%1/style.css\"></body>")
                 .arg(web, ws)));
    QString big = QStringLiteral("<body>");
    for (int line = 0; big.size() < 3 * 1024 * 1024; ++line)
        big += QStringLiteral("<p>Строка номер %1 длинной страницы книги</p>\r\n").arg(line);
    add("P8", page(big + QStringLiteral("<p id=\"end\">Конец</p></body>")));
    add("IM000", picture("JPEG", Qt::darkGreen));
    add("IM001", picture("JPEG", Qt::blue));
    add("IM002", tinyGif);
    add("MAINPIC", picture("PNG", Qt::red));
    add("NAVFONPIC", picture("JPEG", Qt::yellow));
    writeFile(m_bookPath, QByteArray("shell program bytes") + w.build());

    PackageWriter other;
    other.setEditionId("kvq-other");
    other.add(ResourceType::number(RT_HTML), "IM000", 0, picture("JPEG", Qt::black));
    writeFile(m_otherBookPath, other.build());

    m_package.emplace(Package::open(m_bookPath));
    // A whole book of its own, so that only the file check can keep its picture out.
    m_otherPackage.emplace(Package::open(m_otherBookPath));
    QVERIFY(m_otherPackage->find(ResourceType::number(RT_HTML), u"im000"));
    m_resources = std::make_unique<Resources>(*m_package);

    // The desktop's program for mail and web addresses, registered the way a desktop does it: one
    // that only writes down what it was given. (xdg-open, which hands addresses over here, reads
    // the Exec line word by word, so the program's path stays unquoted; the sandbox has no spaces.)
    const QString sandbox = qEnvironmentVariable("KVQ_TEST_SANDBOX");
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY2(!sandbox.isEmpty() && !dataHome.isEmpty() && !configHome.isEmpty(),
             "run through tests/run-isolated");
    m_openedLog = sandbox + QStringLiteral("/opened.log");
    const QString recorder = sandbox + QStringLiteral("/record-open");
    writeFile(recorder,
              QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(m_openedLog).toUtf8());
    QVERIFY(QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir().mkpath(dataHome + "/applications") && QDir().mkpath(configHome));
    writeFile(
        dataHome + "/applications/kvq-record.desktop",
        QStringLiteral("[Desktop Entry]\nType=Application\nName=Record\nExec=%1 %u\n"
                       "MimeType=x-scheme-handler/mailto;x-scheme-handler/http;x-scheme-handler/https;\n")
            .arg(recorder)
            .toUtf8());
    writeFile(configHome + "/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/mailto=kvq-record.desktop\n"
              "x-scheme-handler/http=kvq-record.desktop\n"
              "x-scheme-handler/https=kvq-record.desktop\n");
}

void WebViewAdapterTest::init()
{
    QFile::remove(m_openedLog);
    m_host = std::make_unique<Host>(m_bookPath, *m_resources, *m_package);
}

void WebViewAdapterTest::cleanup()
{
    m_host.reset();
}

// What the desktop's program was given since the test began, one address a line.
QStringList WebViewAdapterTest::opened() const
{
    return QString::fromUtf8(test::readFile(m_openedLog)).split(u'\n', Qt::SkipEmptyParts);
}

void WebViewAdapterTest::startPageShowsNameAndEveryPicture()
{
    Host& h = *m_host;
    QVERIFY(h.start("P1", m_bookPath, "hello"));

    // The meta tag says windows-1251; the text still reads as written.
    QCOMPARE(h.text("hello"), QStringLiteral("Здравствуйте, Мария! Это первая страница."));
    QCOMPARE(h.js("document.characterSet").toString(), QStringLiteral("UTF-8"));
    QTRY_COMPARE_WITH_TIMEOUT(h.js("Array.from(document.images).every(i => i.complete && i.naturalWidth > 0) "
                                   "&& document.images.length")
                                  .toInt(),
                              4, timeoutMs);
    QCOMPARE(h.js("document.getElementById('png').naturalWidth").toInt(), 16);
    QCOMPARE(h.js("document.getElementById('gif').naturalWidth").toInt(), 1);

    QCOMPARE(h.reading.pageLoaded(), true);
    QCOMPARE(h.reading.bookmarkPage(), QStringLiteral("P1"));
    QCOMPARE(h.reported, QStringList({"about:blank", pagerules::resourceAddress(m_bookPath, "P1")}));
    QVERIFY2(h.reporter.texts.isEmpty(), qPrintable(h.reporter.texts.join('\n')));
    QVERIFY(h.adapter.hasDocument());
}

void WebViewAdapterTest::startPageP7IsTheFirstPageShown()
{
    Host& h = *m_host;
    QVERIFY(!h.adapter.hasDocument());
    QVERIFY(h.start("P7", m_bookPath, "p7"));
    QCOMPARE(h.reading.bookmarkPage(), QStringLiteral("P7"));

    // The first link from it is taken as a link, not as another start.
    h.click("to1");
    QVERIFY(h.waitFor("hello"));
    QCOMPARE(h.reported.last(), QStringLiteral("about:blankp1"));
    QCOMPARE(h.reading.bookmarkPage(), QStringLiteral("P1"));

    // A link whose text holds a space and Cyrillic letters reaches the handler as written.
    QVERIFY(h.start("P7", m_bookPath, "p7"));
    h.click("odd");
    QTRY_COMPARE_WITH_TIMEOUT(h.reporter.texts, QStringList({"Resource стр 5 not found"}), timeoutMs);
    QCOMPARE(h.reported.last(), QStringLiteral("about:blankстр 5"));
    QVERIFY(h.shows("p7"));
}

void WebViewAdapterTest::linkClickShowsTheNextPage()
{
    Host& h = *m_host;
    QVERIFY(h.start("P1", m_bookPath, "hello"));

    h.click("to5");
    QVERIFY(h.waitFor("p5"));
    QCOMPARE(h.text("p5"), QStringLiteral("Пятая страница для Мария"));
    // A picture named in single quotes is not rewritten and shows nothing.
    QTRY_VERIFY_WITH_TIMEOUT(h.js("document.getElementById('single').complete").toBool(), timeoutMs);
    QCOMPARE(h.js("document.getElementById('single').naturalWidth").toInt(), 0);
    QCOMPARE(h.reading.bookmarkPage(), QStringLiteral("P5"));

    // The same page again replaces the content with an equal one.
    const QString before = h.js("document.documentElement.outerHTML").toString();
    QSignalSpy loads(h.adapter.page(), &QWebEnginePage::loadFinished);
    h.click("self");
    QTRY_VERIFY_WITH_TIMEOUT(loads.contains(QVariantList{true}), timeoutMs);
    QVERIFY(h.waitFor("p5"));
    QCOMPARE(h.js("document.documentElement.outerHTML").toString(), before);

    // Its own writes never come back as navigations: only the clicks were reported.
    QCOMPARE(h.reported.mid(2), QStringList({"about:blankp5", "about:blankp5"}));
    QVERIFY2(h.reporter.texts.isEmpty(), qPrintable(h.reporter.texts.join('\n')));
    QCOMPARE(h.adapter.page()->url(), QUrl("kvqdoc://book/"));
}

void WebViewAdapterTest::missingPageKeepsThePageShown()
{
    Host& h = *m_host;
    QVERIFY(h.start("P1", m_bookPath, "hello"));
    h.markDocument();

    h.click("to20");
    QTRY_COMPARE_WITH_TIMEOUT(h.reporter.texts, QStringList({"Resource p20 not found"}), timeoutMs);
    QTest::qWait(300);
    // The same document, not a reload of it.
    QVERIFY(h.sameDocument());
    QCOMPARE(h.reading.bookmarkPage(), QStringLiteral("P1"));

    h.click("to5");
    QVERIFY(h.waitFor("p5"));
    QCOMPARE(h.reporter.texts.size(), 1);
}

void WebViewAdapterTest::inPageAnchorStaysInThePage()
{
    Host& h = *m_host;
    QVERIFY(h.start("P1", m_bookPath, "hello"));
    h.markDocument();

    h.click("anchor");
    QTRY_VERIFY_WITH_TIMEOUT(h.js("window.scrollY").toInt() > 1000, timeoutMs);
    QVERIFY(h.sameDocument());
    QVERIFY2(h.reporter.texts.isEmpty(), qPrintable(h.reporter.texts.join('\n')));
}

void WebViewAdapterTest::mailLinkGoesToTheDesktopAndThePageStays()
{
    Host& h = *m_host;
    QVERIFY(h.start("P1", m_bookPath, "hello"));
    h.markDocument();

    QVERIFY(h.press("mail", [this] { return !opened().isEmpty(); }));
    QCOMPARE(opened(), QStringList({"mailto:author@example.org"}));
    QCOMPARE(h.reported.last(), QStringLiteral("mailto:author@example.org"));
    QVERIFY(h.sameDocument());
    QVERIFY(h.reporter.texts.isEmpty());
}

void WebViewAdapterTest::webLinkLoadsInTheView()
{
    Host& h = *m_host;
    QVERIFY(h.start("P1", m_bookPath, "hello"));

    QVERIFY2(h.press("toweb", [&h] { return h.shows("web"); }),
             qPrintable(h.js("document.body && document.body.innerText").toString()));
    QCOMPARE(h.text("web"), QStringLiteral("Веб-страница /"));

    // The web page's own links go under the same rules.
    h.click("next");
    QTRY_COMPARE_WITH_TIMEOUT(h.text("web"), QStringLiteral("Веб-страница /two"), timeoutMs);
    QCOMPARE(h.reported.last(), m_web->base() + "/two");

    // The web button's way in: navigate() with an address of the web.
    h.adapter.navigate(m_web->base() + "/button");
    QTRY_COMPARE_WITH_TIMEOUT(h.text("web"), QStringLiteral("Веб-страница /button"), timeoutMs);
    QVERIFY(opened().isEmpty());
    QVERIFY(h.reporter.texts.isEmpty());
}

// The engine's history holds the book's one document, each time with the page written last: a web
// page's own "back" must not show it, but ask the book's history instead.
void WebViewAdapterTest::pageScriptStepsThroughTheBooksHistoryNotTheEngines()
{
    Host& h = *m_host;
    QSignalSpy webPages(&h.adapter, &WebViewAdapter::webPageRequested);
    QVERIFY(h.start("P1", m_bookPath, "hello"));
    QVERIFY(h.press("toweb", [&h] { return h.shows("web"); }));
    QCOMPARE(webPages.size(), 1);
    QCOMPARE(webPages.first().first().toString(), m_web->base() + "/");
    h.markDocument();

    QSignalSpy back(&h.adapter, &WebViewAdapter::backRequested);
    h.js("history.back(); true");
    QVERIFY(back.wait(timeoutMs));
    QVERIFY(h.sameDocument());
    QVERIFY(h.shows("web"));
    QCOMPARE(webPages.size(), 1);
}

void WebViewAdapterTest::webLinkWithTargetGoesToTheDesktop()
{
    Host& h = *m_host;
    QVERIFY(h.start("P1", m_bookPath, "hello"));

    QVERIFY(h.press("towebtab", [this] { return !opened().isEmpty(); }));
    QCOMPARE(opened(), QStringList({m_web->base() + "/tab"}));
    QVERIFY(h.shows("hello"));
}

void WebViewAdapterTest::desktopErrorInAnEngineCallbackIsReported_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("address");
    QTest::newRow("mail link") << "mail"
                               << "mailto:author@example.org";
    QTest::newRow("web link with a target") << "towebtab" << m_web->base() + "/tab";
}

// A click reaches the adapter inside the engine's callbacks: an error there is shown once the
// callback is over, and never leaves through the engine.
void WebViewAdapterTest::desktopErrorInAnEngineCallbackIsReported()
{
    QFETCH(QString, link);
    QFETCH(QString, address);
    Host& h = *m_host;
    QVERIFY(h.start("P1", m_bookPath, "hello"));
    h.markDocument();
    h.desktop.failing = true;

    QVERIFY(h.press(link, [&h] { return !h.reporter.texts.isEmpty(); }));
    QCOMPARE(h.reporter.texts, QStringList({"desktop refused " + address}));
    QVERIFY(h.sameDocument());
    QVERIFY(opened().isEmpty());
}

void WebViewAdapterTest::noProgramForTheAddressIsTold_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("message");
    QTest::newRow("web link with a target, no browser")
        << "towebtab"
        << QStringLiteral("Ссылку %1/tab нечем открыть: на компьютере не установлен браузер.")
               .arg(m_web->base());
    QTest::newRow("mail link, no mail program")
        << "mail"
        << QStringLiteral(
               "Адрес mailto:author@example.org нечем открыть: на компьютере не установлена почтовая "
               "программа.");
}

// A desktop without a browser or a mail program: the click tells the reader so, in Russian, where it
// would otherwise do nothing at all; the book page stays.
void WebViewAdapterTest::noProgramForTheAddressIsTold()
{
    QFETCH(QString, link);
    QFETCH(QString, message);
    const QString mimeapps = qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list";
    const QByteArray registered = test::readFile(mimeapps);
    auto restore = qScopeGuard([&] {
        writeFile(mimeapps, registered);
        QTRY_VERIFY_WITH_TIMEOUT(platform::desktopHandlesScheme(QStringLiteral("http")), timeoutMs);
    });
    const QByteArray browser = qgetenv("BROWSER");
    qunsetenv("BROWSER"); // a browser named there counts as one
    auto browserBack = qScopeGuard([&] {
        if (!browser.isEmpty())
            qputenv("BROWSER", browser);
    });
    writeFile(mimeapps, "[Default Applications]\n");
    QTRY_VERIFY_WITH_TIMEOUT(!platform::desktopHandlesScheme(QStringLiteral("http")) &&
                                 !platform::desktopHandlesScheme(QStringLiteral("mailto")),
                             timeoutMs);
    Host& h = *m_host;
    QVERIFY(h.start("P1", m_bookPath, "hello"));
    h.markDocument();

    QVERIFY(h.press(link, [&h] { return !h.reporter.texts.isEmpty(); }));
    QCOMPARE(h.reporter.texts, QStringList{message});
    QVERIFY(h.sameDocument());
    QVERIFY(opened().isEmpty());
}

void WebViewAdapterTest::pagesCannotLoadPicturesOfOtherFiles()
{
    Host& h = *m_host;
    // A page of this book asks for a picture of another book file and for a file of the system.
    QVERIFY(h.start("P9", m_bookPath, "p9"));
    QTRY_VERIFY_WITH_TIMEOUT(h.js("Array.from(document.images).every(i => i.complete)").toBool(), timeoutMs);
    QVERIFY(h.js("document.getElementById('own').naturalWidth").toInt() > 0);
    QCOMPARE(h.js("document.getElementById('other').naturalWidth").toInt(), 0);
    QCOMPARE(h.js("document.getElementById('etc').naturalWidth").toInt(), 0);
    const QString read =
        h.js("fetch('res:///etc/hostname').then(r => r.text()).catch(e => 'refused')").toString();
    QVERIFY2(read.isEmpty() || read == "refused", qPrintable(read));

    // A file of the disk is no page of the view's at all, so it cannot reach another book either.
    const QString webPage = m_dir.path() + "/web-page.html";
    writeFile(webPage,
              QStringLiteral("<html><body><p id=\"file\">file</p><img id=\"other\" src=\"%1\"></body></html>")
                  .arg(pagerules::resourceAddress(m_otherBookPath, "IM000"))
                  .toUtf8());
    QSignalSpy finished(h.adapter.page(), &QWebEnginePage::loadFinished);
    h.adapter.page()->load(QUrl::fromLocalFile(webPage));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), timeoutMs);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!h.shows("file"));
}

void WebViewAdapterTest::pagesCannotReachTheReadersFiles()
{
    Host& h = *m_host;
    QVERIFY(h.start("P10", m_bookPath, "p10"));
    const QString secret = QStringLiteral("file://%1/secret.txt").arg(m_dir.path());
    h.js(QStringLiteral(
             "window.results = null; (async () => { const r = {};"
             "  try { r.fetch = await (await fetch('%1')).text(); } catch (e) { r.fetch = 'refused'; }"
             "  try { const x = new XMLHttpRequest(); x.open('GET', '%1', false); x.send();"
             "        r.xhr = x.responseText; } catch (e) { r.xhr = 'refused'; }"
             "  window.results = JSON.stringify(r); })(); true")
             .arg(secret));
    QTRY_VERIFY_WITH_TIMEOUT(!h.js("window.results").isNull(), timeoutMs);
    const QString results = h.js("window.results").toString();
    QVERIFY2(!results.contains("SECRET"), qPrintable(results));

    QTRY_VERIFY_WITH_TIMEOUT(h.js("document.getElementById('disk').complete").toBool(), timeoutMs);
    QCOMPARE(h.js("document.getElementById('disk').naturalWidth").toInt(), 0);

    // A page is complete only once its frames are, and a frame only once its pictures are: had the
    // disk's page been shown in the frame, the server would have been asked for its picture by now.
    QTRY_VERIFY_WITH_TIMEOUT(h.js("document.readyState === 'complete'").toBool(), timeoutMs);
    QVERIFY2(!m_web->requested.contains("/leaked"), qPrintable(m_web->requested.join(',')));
}

// A book page holds the reader's name. On its own it reaches no server, replaces itself with no web
// page and starts no desktop program; the reader's click opens one thing.
void WebViewAdapterTest::bookPageReachesNothingOutsideWithoutTheReader()
{
    Host& h = *m_host;
    const qsizetype requestsBefore = m_web->requested.size();
    const int connectionsBefore = m_web->connections;
    QVERIFY(h.start("P13", m_bookPath, "p13"));
    h.markDocument();

    // Each way out has been tried: the page's own requests have failed, and the engine has asked
    // for the navigations of the frame and the script.
    QTRY_VERIFY_WITH_TIMEOUT(h.js("document.body.dataset.tried === 'yes'").toBool(), timeoutMs);
    for (const QString& asked : {QStringLiteral("/top"), QStringLiteral("/script")})
        QTRY_VERIFY2_WITH_TIMEOUT(h.reported.contains(m_web->base() + asked), qPrintable(asked), timeoutMs);
    QVERIFY(h.sameDocument());
    QVERIFY(h.shows("p13"));

    // The reader clicks a link that opens thirty windows, then a mail link: two clicks, two openings.
    QVERIFY(h.press("flood", [this] { return !opened().isEmpty(); }));
    QVERIFY(h.press("mail", [this] { return opened().size() > 1; }));
    QCOMPARE(opened(), QStringList({m_web->base() + "/flood0", QStringLiteral("mailto:author@example.org")}));
    QVERIFY(h.sameDocument());

    QCOMPARE(m_web->requested.mid(requestsBefore), QStringList());
    QCOMPARE(m_web->connections, connectionsBefore);
    QVERIFY2(h.reporter.texts.isEmpty(), qPrintable(h.reporter.texts.join('\n')));
}

void WebViewAdapterTest::pageLargerThanTwoMegabytesShows()
{
    Host& h = *m_host;
    QVERIFY(h.start("P8", m_bookPath, "end"));
    QCOMPARE(h.text("end"), QStringLiteral("Конец"));
    QVERIFY(h.js("document.body.innerHTML.length").toInt() > 5 * 1024 * 1024 / 2);
}

void WebViewAdapterTest::selectionAndContextMenuReachTheWindow()
{
    Host& h = *m_host;
    QVERIFY(h.start("P1", m_bookPath, "hello"));

    h.js("const r = document.createRange(); r.selectNodeContents(document.getElementById('hello'));"
         "getSelection().removeAllRanges(); getSelection().addRange(r); true");
    QTRY_COMPARE_WITH_TIMEOUT(h.adapter.selectedText(),
                              QStringLiteral("Здравствуйте, Мария! Это первая страница."), timeoutMs);

    QSignalSpy menu(&h.adapter, &WebViewAdapter::contextMenuRequested);
    QWidget* surface = h.view.focusProxy();
    QVERIFY(surface);
    const QPoint at(40, 20);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QTest::mouseClick(surface, Qt::RightButton, {}, at);
            return menu.wait(1000);
        }(),
        timeoutMs);
    QCOMPARE(menu.first().first().toPoint(), h.view.mapToGlobal(at));
}

// The main window owns both; Qt deletes its children in the order they were made, the view first.
void WebViewAdapterTest::viewGoingFirstLeavesAdapterSafe()
{
    RecordingReporter reporter;
    DesktopServices desktop;
    ResSchemeHandler res(*m_package, m_bookPath);
    auto window = std::make_unique<QWidget>();
    auto* view = new QWebEngineView(window.get());
    auto* adapter = new WebViewAdapter(*view, res, desktop, reporter, window.get());
    QSignalSpy loaded(adapter->page(), &QWebEnginePage::loadFinished);
    adapter->navigate(QStringLiteral("about:blank"));
    QVERIFY(loaded.wait(timeoutMs));
    QSignalSpy adapterGone(adapter, &QObject::destroyed);
    window.reset();
    QCOMPARE(adapterGone.size(), 1);
}

void WebViewAdapterTest::hitFinderSelectsTheChosenHit_data()
{
    // The hits asked for in turn, each counted by the same letters before it on the page.
    QTest::addColumn<QList<int>>("sameTextBefore");
    QTest::newRow("first") << QList<int>{0};
    QTest::newRow("third") << QList<int>{2};
    QTest::newRow("last") << QList<int>{3};
    // The engine's next find starts where the last one left its selection.
    QTest::newRow("earlier after a later one") << QList<int>{3, 1};
    QTest::newRow("later after an earlier one") << QList<int>{1, 2};
    QTest::newRow("the same one again") << QList<int>{2, 2};
}

void WebViewAdapterTest::hitFinderSelectsTheChosenHit()
{
    QFETCH(QList<int>, sameTextBefore);
    Host& h = *m_host;
    QVERIFY(h.start("P1", m_bookPath, "hello"));
    PageHitFinder finder(h.adapter, h.reading);
    int active = -1;
    // The find's last answer with matches: the find ended at the hit answers with none.
    connect(h.adapter.page(), &QWebEnginePage::findTextFinished, this,
            [&active](const QWebEngineFindTextResult& result) {
                if (result.numberOfMatches() > 0)
                    active = result.activeMatch();
            });
    for (const int before : sameTextBefore) {
        active = -1;
        finder.show(QStringLiteral("p11"), QStringLiteral("самовар"), before);
        QTRY_COMPARE_WITH_TIMEOUT(active, before + 1, timeoutMs);
        // and it stays there: no find goes past it
        QTest::qWait(300);
        QCOMPARE(active, before + 1);
    }
    QCOMPARE(h.reading.bookmarkPage(), QStringLiteral("P11"));
}

void WebViewAdapterTest::hitFinderCountsSpellingsAsTheEnginesFind_data()
{
    // A hit as the search's snippet gives it: its letters and their count before it, taken from the
    // page's shown text; the page's own find must then stop at that very place.
    QTest::addColumn<QString>("hitText");
    QTest::addColumn<int>("match");   // the hit's place among every spelling, from 1
    QTest::addColumn<int>("matches"); // the spellings the find takes for the same word
    QTest::newRow("ye after yo and capitals") << QStringLiteral("елочка") << 3 << 3;
    QTest::newRow("capitals after small letters") << QStringLiteral("Ёлочка") << 2 << 3;
    QTest::newRow("short i not taken for i") << QStringLiteral("мой") << 1 << 1;
}

void WebViewAdapterTest::hitFinderCountsSpellingsAsTheEnginesFind()
{
    QFETCH(QString, hitText);
    QFETCH(int, match);
    QFETCH(int, matches);
    const QString shown = PageText(QStringLiteral("Мария"), m_bookPath).shown(page(m_spellingsPage)).text;
    const SearchSnippet snippet = SearchSnippet::around(shown, shown.indexOf(hitText), hitText.size());
    QCOMPARE(snippet.sameTextBefore, match - 1);

    Host& h = *m_host;
    QVERIFY(h.start("P1", m_bookPath, "hello"));
    PageHitFinder finder(h.adapter, h.reading);
    int active = -1;
    int found = -1;
    connect(h.adapter.page(), &QWebEnginePage::findTextFinished, this,
            [&](const QWebEngineFindTextResult& result) {
                if (result.numberOfMatches() == 0)
                    return; // the find ended at the hit
                active = result.activeMatch();
                found = result.numberOfMatches();
            });
    finder.show(QStringLiteral("p12"), snippet.hitText, snippet.sameTextBefore);
    QTRY_COMPARE_WITH_TIMEOUT(active, match, timeoutMs);
    QCOMPARE(found, matches);
    // The find's marks go once the hit is reached; the hit stays selected, and is that very one.
    const QString selected =
        QStringLiteral("(() => { const s = getSelection(); if (!s.rangeCount) return -1;"
                       " const r = document.createRange(); r.setStart(document.body, 0);"
                       " r.setEnd(s.getRangeAt(0).startContainer, s.getRangeAt(0).startOffset);"
                       " return r.toString().length; })()");
    QTRY_COMPARE_WITH_TIMEOUT(h.js(selected).toInt(), int(shown.indexOf(hitText)), timeoutMs);
    QCOMPARE(h.js(QStringLiteral("getSelection().toString()")).toString(), hitText);
}

void WebViewAdapterTest::reportedAddress_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("reported");
    QTest::newRow("the document") << QUrl("kvqdoc://book/") << "about:blank";
    QTest::newRow("relative link") << QUrl("kvqdoc://book/p5") << "about:blankp5";
    QTest::newRow("anchor") << QUrl("kvqdoc://book/#part2") << "about:blank#part2";
    QTest::newRow("link with query and anchor") << QUrl("kvqdoc://book/p5?a=1#x") << "about:blankp5?a=1#x";
    QTest::newRow("escaped link text") << QUrl("kvqdoc://book/%D1%81%D1%82%D1%80%205") << "about:blankстр 5";
    QTest::newRow("web") << QUrl("https://example.org/a?b=c") << "https://example.org/a?b=c";
    QTest::newRow("mail") << QUrl("mailto:author@example.org") << "mailto:author@example.org";
    QTest::newRow("blank") << QUrl("about:blank") << "about:blank";
    QTest::newRow("another document host") << QUrl("kvqdoc://other/p5") << "kvqdoc://other/p5";
}

void WebViewAdapterTest::reportedAddress()
{
    QFETCH(QUrl, url);
    QFETCH(QString, reported);
    QCOMPARE(WebViewAdapter::reportedAddress(url), reported);
}

void WebViewAdapterTest::contentType_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("jpeg") << picture("JPEG", Qt::red) << QByteArray("image/jpeg");
    QTest::newRow("png") << picture("PNG", Qt::red) << QByteArray("image/png");
    QTest::newRow("gif89a") << tinyGif << QByteArray("image/gif");
    QTest::newRow("gif87a") << QByteArray("GIF87a\x01\x00") << QByteArray("image/gif");
    QTest::newRow("page") << page("<body></body>") << QByteArray("text/html");
    QTest::newRow("short jpeg start") << QByteArray("\xFF\xD8") << QByteArray("text/html");
    QTest::newRow("empty") << QByteArray() << QByteArray("text/html");
}

void WebViewAdapterTest::contentType()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, type);
    QCOMPARE(ResSchemeHandler::contentType(bytes), type);
}

int main(int argc, char** argv)
{
    platform::prepareWebEngine();
    ResSchemeHandler::registerSchemes();
    QApplication app(argc, argv);
    WebViewAdapterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WebViewAdapterTest.moc"
