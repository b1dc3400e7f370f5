/*
 * Exercises NavigationHandler::beforeNavigate through a fixture that builds a three-page book in
 * memory and wraps it in Resources. The fixture hands the handler a ReadingState, a callback
 * returning the current book path, a RecordingDocument and three callbacks that log the button
 * they stand for. The table-driven test takes one address and loaded flag and checks the static
 * decide() verdict against the full outcome: view cancellation, the address as the rules leave it,
 * the loaded flag afterwards, the button pressed, the page written, the bookmark and the error.
 * The remaining tests run several navigations through one fixture to check what carries over from
 * one call to the next.
 */
#include "core/viewer/NavigationHandler.h"

#include "core/package/Cp1251.h"
#include "core/package/Package.h"
#include "core/package/PackageWriter.h"
#include "core/package/Resources.h"
#include "core/state/ReadingState.h"
#include "core/viewer/PageDocument.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The document as the browser keeps it: close ends the write stream, a write on a closed document
// starts it afresh. Every call is logged so a test sees exactly what reached it.
class RecordingDocument : public kvq::PageDocument {
public:
    // What hasDocument reports; a test sets it false to stand for a view with no document to write
    // into.
    bool present = true;
    // Starts false, so the first write replaces the content instead of appending to it.
    bool open = false;
    // Text that no page of the book holds, so a test can tell whether anything was written.
    QString content = QStringLiteral("page shown before");
    // Each close and write in the order received; the tests compare it with an exact list.
    QStringList calls;

    bool hasDocument() const override { return present; }
    void close() override
    {
        calls << QStringLiteral("close");
        open = false;
    }
    void write(const QString& text) override
    {
        calls << QStringLiteral("write");
        // Appending only while open means a close followed by one write leaves exactly the new
        // page, so content can be compared with one rendered page. Two writes without a close
        // between them would concatenate.
        content = open ? content + text : text;
        open = true;
    }
};

// The path the fixture's book-path callback returns until a test assigns path; shown() bakes it
// into the expected picture addresses.
const QString bookPath = QStringLiteral("/home/Petr/book");

// What each page of the small book shows once rendered for "Мария" in /home/Petr/book.
QString shown(const char* page)
{
    // Expected rendering: the placeholder holds the fixture's reader name, the quoted picture has
    // the res address under bookPath, and the page's one line ends in CR LF. %1 is the page name
    // and %2 the name without its first letter, so "P5" expects the picture im005, matching what
    // makePackage stores.
    return QStringLiteral("<p>%1 для Мария</p><img src=\"res:///home/Petr/book/im00%2\">\r\n")
        .arg(QLatin1StringView(page), QLatin1StringView(page).sliced(1));
}

class NavigationFixture : public testing::Test {
protected:
    // The path lambda reads the member at each call instead of capturing its value, which the path
    // test relies on; the three button lambdas log mult, wordbut and excelbut.
    NavigationFixture()
        : package(makePackage()), resources(package),
          handler(resources, reading, [this] { return path; }, document,
                  {[this] { clicks << "mult"; }, [this] { clicks << "wordbut"; },
                   [this] { clicks << "excelbut"; }})
    {
        // With the page already marked loaded, the fixture starts after the first page. P3 is a
        // page the book does not have, so a bookmark still at P3 shows that nothing was rendered.
        reading.setReaderName(QStringLiteral("Мария"));
        reading.setPageLoaded(true);
        reading.setBookmarkPage(QStringLiteral("P3"));
    }

    static kvq::Package makePackage()
    {
        kvq::PackageWriter w;
        w.setEditionId("kvq-nav");
        // Each page holds the reader placeholder and a quoted picture named from its digit, e.g.
        // P7 holds im007. There is no P3, and the pages are stored Windows-1251 encoded.
        for (const char* name : {"P1", "P5", "P7"}) {
            const QString page = QStringLiteral("<p>%1 для <KvqUser></p><img src=\"im00%2\">")
                                     .arg(QLatin1StringView(name), QLatin1StringView(name).sliced(1));
            w.add(kvq::ResourceType::number(kvq::RT_HTML), name, 0, kvq::cp1251::encode(page));
        }
        // The writer's bytes are parsed back with Package::fromBytes, so the handler reads the
        // book as a built package.
        return kvq::Package::fromBytes(w.build(), "nav-book");
    }

    // Runs the handler as the view does: whether it cancels the view's own navigation, and the
    // error it reports, if any.
    std::optional<QString> navigate(const QString& url, bool& cancel)
    {
        // The outcome splits into the cancel flag the view acts on and an optional error message;
        // an empty optional means no error.
        const kvq::NavigationOutcome outcome = handler.beforeNavigate(url);
        cancel = outcome.cancelView;
        return outcome.error;
    }

    // Declaration order is construction order: package is built before resources takes it, and
    // handler is constructed last, after resources, reading, document and clicks that it is given.
    QString path = bookPath;
    kvq::Package package;
    kvq::Resources resources;
    kvq::ReadingState reading;
    RecordingDocument document;
    QStringList clicks;
    kvq::NavigationHandler handler;
};

// One navigation: the address and loaded flag going in, and everything expected after it. An empty
// string in click, page or error means none is expected.
struct RuleCase {
    const char* label;
    const char* address;
    bool pageLoaded;
    bool cancel;
    const char* url; // the address as the rules leave it
    bool pageLoadedAfter;
    const char* click; // the button pressed, or ""
    const char* page;  // the page written into the document, or ""
    const char* error; // the error raised, or ""
};

class Rules : public NavigationFixture, public testing::WithParamInterface<RuleCase> {};

TEST_P(Rules, DecideCancelAddressPageAndClick)
{
    const RuleCase& row = GetParam();
    // The flag is set in the reading state before navigating, and decide() gets the same value, so
    // both judge the same input.
    reading.setPageLoaded(row.pageLoaded);
    const QString url = QString::fromUtf8(row.address);
    // decide() is checked on its own: its address must equal url, and its cancelsView must agree
    // with the cancel that beforeNavigate reports.
    const kvq::NavigationDecision decision = kvq::NavigationHandler::decide(url, row.pageLoaded);
    bool cancel = false;

    const std::optional<QString> error = navigate(url, cancel);

    EXPECT_EQ(cancel, row.cancel);
    EXPECT_EQ(decision.cancelsView(), row.cancel);
    EXPECT_EQ(decision.address, QString::fromUtf8(row.url));
    EXPECT_EQ(reading.pageLoaded(), row.pageLoadedAfter);
    EXPECT_EQ(clicks.join(','), QString::fromUtf8(row.click));
    EXPECT_EQ(error.value_or(QString()), QString::fromUtf8(row.error));
    // A rendered page means exactly one close and one write, the content of that page, and the
    // bookmark moved to the page's stored name in capitals, even when the link wrote it in lower
    // case.
    if (*row.page) {
        EXPECT_EQ(document.calls, QStringList({"close", "write"}));
        EXPECT_EQ(document.content, shown(row.page));
        EXPECT_EQ(reading.bookmarkPage(), QString::fromUtf8(row.page));
    } else {
        EXPECT_TRUE(document.calls.isEmpty()) << document.calls.join(',').toStdString();
        EXPECT_EQ(document.content, "page shown before");
        EXPECT_EQ(reading.bookmarkPage(), "P3");
    }
}

// The rows fix the rules. about:blank passes only in lower case; other casings become a request
// for an empty name. Addresses ending in exactly kvq_mult, kvq_word or kvq_excel, once query and
// anchor are dropped, press a button in about or res addresses but not in web ones. Lower-case
// http, https and mailto pass through. Otherwise every about: is removed in any case, and
// about:blankp5 and about:p5 both show P5. Before the start, only a res address with a capital-P
// page is shown, which also sets the flag; afterwards that address fails as a link.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rules,
    testing::Values(
        // label, address, page loaded, cancel, url after, page loaded after, click, page, error
        RuleCase{"blank_goes_through", "about:blank", true, false, "about:blank", true, "", "", ""},
        RuleCase{"blank_before_start_keeps_flag", "about:blank", false, false, "about:blank", false, "", "",
                 ""},
        RuleCase{"blank_in_other_case_is_a_request", "About:Blank", true, true, "Blank", true, "", "",
                 "Resource  not found"},
        RuleCase{"command_mult", "kvq_mult", true, true, "kvq_mult", true, "mult", "", ""},
        RuleCase{"command_word", "kvq_word", true, true, "kvq_word", true, "wordbut", "", ""},
        RuleCase{"command_excel_before_start_keeps_flag", "kvq_excel", false, true, "kvq_excel", false,
                 "excelbut", "", ""},
        RuleCase{"command_link_in_a_page", "about:blankkvq_mult", true, true, "about:blankkvq_mult", true,
                 "mult", "", ""},
        RuleCase{"command_link_in_a_subfolder", "about:blankdocs/kvq_word", true, true,
                 "about:blankdocs/kvq_word", true, "wordbut", "", ""},
        RuleCase{"command_link_with_query_and_anchor", "about:blankkvq_excel?x=1#a", true, true,
                 "about:blankkvq_excel?x=1#a", true, "excelbut", "", ""},
        RuleCase{"command_link_inside_the_book", "res:///home/Petr/book/kvq_word", true, true,
                 "res:///home/Petr/book/kvq_word", true, "wordbut", "", ""},
        RuleCase{"command_link_of_a_web_page_presses_nothing", "http://example.org/kvq_word", true, false,
                 "http://example.org/kvq_word", true, "", "", ""},
        RuleCase{"longer_name_is_a_page", "about:blankkvq_words", true, true, "blankkvq_words", true, "", "",
                 "Resource kvq_words not found"},
        RuleCase{"command_name_as_anchor_is_a_page", "about:blank#kvq_mult", true, true, "blank#kvq_mult",
                 true, "", "", "Resource #kvq_mult not found"},
        RuleCase{"command_in_capitals_is_a_page", "about:blankKVQ_WORD", true, true, "blankKVQ_WORD", true,
                 "", "", "Resource KVQ_WORD not found"},
        RuleCase{"http_goes_through", "http://example.org/a", true, false, "http://example.org/a", true, "",
                 "", ""},
        RuleCase{"https_goes_through", "https://example.org/", false, false, "https://example.org/", false,
                 "", "", ""},
        RuleCase{"http_in_capitals_is_a_request", "HTTP://example.org/", true, true, "HTTP://example.org/",
                 true, "", "", "Resource HTTP://example.org/ not found"},
        RuleCase{"mailto_goes_through", "mailto:author@example.org", true, false, "mailto:author@example.org",
                 true, "", "", ""},
        RuleCase{"mailto_in_capitals_is_a_request", "MAILTO:author@example.org", true, true,
                 "MAILTO:author@example.org", true, "", "", "Resource MAILTO:author@example.org not found"},
        RuleCase{"in_page_anchor_names_no_page", "about:blank#part2", true, true, "blank#part2", true, "", "",
                 "Resource #part2 not found"},
        RuleCase{"link_after_blank", "about:blankp5", true, true, "blankp5", true, "", "P5", ""},
        RuleCase{"link_after_about_alone", "about:p5", true, true, "p5", true, "", "P5", ""},
        RuleCase{"link_with_prefixes_in_capitals", "ABOUT:BLANKp5", true, true, "BLANKp5", true, "", "P5",
                 ""},
        RuleCase{"link_with_repeated_prefix", "about:blankabout:blankP7", true, true, "blankblankP7", true,
                 "", "P7", ""},
        RuleCase{"link_to_missing_page", "about:blankp20", true, true, "blankp20", true, "", "",
                 "Resource p20 not found"},
        RuleCase{"start_page_under_path_with_P", "res:///home/Petr/book/P7", false, true,
                 "res:///home/Petr/book/P7", true, "", "P7", ""},
        RuleCase{"start_page_after_about", "about:res:///home/Petr/book/P1", false, true,
                 "res:///home/Petr/book/P1", true, "", "P1", ""},
        RuleCase{"start_page_without_capital_P", "res:///home/Petr/book/p7", false, true,
                 "res:///home/Petr/book/p7", true, "", "", "Resource P not found"},
        RuleCase{"start_branch_on_a_link_address", "about:blankp5", false, true, "blankp5", true, "", "",
                 "Resource P not found"},
        RuleCase{"resource_address_after_start_is_a_link", "res:///home/Petr/book/P7", true, true,
                 "res:///home/Petr/book/P7", true, "", "", "Resource res:///home/Petr/book/P7 not found"}),
    [](const auto& row) { return row.param.label; });

TEST_F(NavigationFixture, StartThenLinkShowsBothPagesInTheOneDocument)
{
    // Clearing the flag sends the first navigation down the start branch, which sets it again, so
    // the second navigation is handled as a link.
    reading.setPageLoaded(false);
    QString start = QStringLiteral("res:///home/Petr/book/P7");
    bool cancel = false;
    // An empty optional means the start page was shown without error.
    ASSERT_FALSE(navigate(start, cancel));
    EXPECT_EQ(document.content, shown("P7"));

    QString link = QStringLiteral("about:blankp1");
    cancel = false;
    ASSERT_FALSE(navigate(link, cancel));
    EXPECT_TRUE(cancel);
    EXPECT_EQ(document.content, shown("P1"));
    // Both renderings went into the same document, each preceded by a close, so the second
    // replaced the first.
    EXPECT_EQ(document.calls, QStringList({"close", "write", "close", "write"}));
    EXPECT_EQ(reading.bookmarkPage(), "P1");
}

TEST_F(NavigationFixture, MissingPageLeavesThePageShownAndTheNextLinkWorks)
{
    QString link = QStringLiteral("about:blankp5");
    bool cancel = false;
    ASSERT_FALSE(navigate(link, cancel));

    QString missing = QStringLiteral("about:blankp9");
    cancel = false;
    // A missing page reports its name as the link wrote it and cancels the view. It touches
    // neither the document nor the bookmark, so the next link renders normally.
    EXPECT_EQ(navigate(missing, cancel), "Resource p9 not found");
    EXPECT_TRUE(cancel);
    EXPECT_EQ(document.content, shown("P5"));
    EXPECT_EQ(reading.bookmarkPage(), "P5");

    QString next = QStringLiteral("about:blankp7");
    cancel = false;
    ASSERT_FALSE(navigate(next, cancel));
    EXPECT_EQ(document.content, shown("P7"));
}

TEST_F(NavigationFixture, ViewWithoutDocumentGetsAnErrorAndNothingWritten)
{
    // Without a document nothing is rendered: the handler reports an error, still cancels the view
    // and keeps the old bookmark.
    document.present = false;
    QString link = QStringLiteral("about:blankp5");
    bool cancel = false;
    EXPECT_EQ(navigate(link, cancel), "Interface not supported");
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(document.calls.isEmpty());
    EXPECT_EQ(reading.bookmarkPage(), "P3");
}

TEST_F(NavigationFixture, EachRenderingAsksForTheBookPathAnew)
{
    QString first = QStringLiteral("about:blankp5");
    bool cancel = false;
    ASSERT_FALSE(navigate(first, cancel));
    // The callback reads path at each call, so the second rendering must use the new folder,
    // percent-encoded as UTF-8 in the picture address.
    path = QStringLiteral("/media/usb/Книга");
    QString second = QStringLiteral("about:blankp5");
    ASSERT_FALSE(navigate(second, cancel));
    EXPECT_TRUE(document.content.contains("res:///media/usb/%D0%9A%D0%BD%D0%B8%D0%B3%D0%B0/im005"))
        << document.content.toStdString();
}

} // namespace
