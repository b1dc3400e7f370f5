// Back and forward through the pages seen, with the real navigation handler rendering a small book
// into a document that records what it got, and a view whose scroll positions the test sets.

#include "core/viewer/HistoryNavigator.h"

#include "core/package/Cp1251.h"
#include "core/package/Package.h"
#include "core/package/PackageWriter.h"
#include "core/package/Resources.h"
#include "core/platform/Error.h"
#include "core/state/ReadingState.h"
#include "core/viewer/HistoryView.h"
#include "core/viewer/NavigationHandler.h"
#include "core/viewer/PageDocument.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Kind = kvq::PageHistory::Entry::Kind;

class Document : public kvq::PageDocument {
public:
    QString content;
    bool present = true;
    bool hasDocument() const override { return present; }
    void close() override {}
    void write(const QString& text) override { content = text; }
};

// Scroll answers are held back until the test lets them go, as the engine's come later.
class View : public kvq::HistoryView {
public:
    QPoint scroll;
    std::vector<std::function<void()>> pendingAnswers;
    QStringList webShown;
    std::vector<QPoint> scrolledTo;

    void readScroll(std::function<void(QPoint)> done) override
    {
        pendingAnswers.push_back([done, at = scroll] { done(at); });
    }
    void showWebAddress(const QString& address) override { webShown << address; }
    void scrollNextLoadTo(QPoint place) override { scrolledTo.push_back(place); }
    void answer()
    {
        for (auto& a : pendingAnswers)
            a();
        pendingAnswers.clear();
    }
};

kvq::Package book()
{
    kvq::PackageWriter w;
    w.setEditionId("kvq-history");
    for (const char* name : {"P1", "P2", "P3"}) {
        w.add(kvq::ResourceType::number(kvq::RT_HTML), name, 0,
              kvq::cp1251::encode(
                  QStringLiteral("<p>%1 для <KvqUser></p><img src=\"im000\">").arg(QLatin1StringView(name))));
    }
    return kvq::Package::fromBytes(w.build(), "history-book");
}

class HistoryNavigatorTest : public testing::Test {
protected:
    HistoryNavigatorTest()
        : package(book()), resources(package),
          handler(resources, reading, [] { return QStringLiteral("/books/b"); }, document, {}),
          navigator(handler, view)
    {
        reading.setReaderName(QStringLiteral("Мария"));
        reading.setPageLoaded(true);
    }

    // A link in the page, as the view reports it.
    void link(const char* page)
    {
        handler.beforeNavigate(QStringLiteral("about:blank") + QLatin1StringView(page));
    }
    // Where the reader is now, in the form "kind:address".
    QString here() const
    {
        const auto* e = navigator.history().current();
        return e ? (e->kind == Kind::Page ? "page:" : "web:") + e->address : QString();
    }

    kvq::Package package;
    kvq::Resources resources;
    kvq::ReadingState reading;
    Document document;
    View view;
    kvq::NavigationHandler handler;
    kvq::HistoryNavigator navigator;
};

TEST_F(HistoryNavigatorTest, BackAndForwardThroughPagesAndAWebPage)
{
    link("p1");
    link("p2");
    view.scroll = QPoint(0, 1500); // the reader scrolled down p2, then follows a web link
    navigator.webPageRequested("http://127.0.0.1/wiki");
    view.answer();
    ASSERT_EQ(here(), "web:http://127.0.0.1/wiki");
    EXPECT_TRUE(navigator.canGoBack());
    EXPECT_FALSE(navigator.canGoForward());

    view.scroll = QPoint(0, 40);
    navigator.back();
    view.answer();
    // The book page again through the same rendering as a link, at the place it was left.
    EXPECT_EQ(here(), "page:p2");
    EXPECT_EQ(document.content, "<p>P2 для Мария</p><img src=\"res:///books/b/im000\">\r\n");
    EXPECT_EQ(reading.bookmarkPage(), "P2");
    EXPECT_EQ(view.scrolledTo.back(), QPoint(0, 1500));
    EXPECT_TRUE(navigator.canGoForward());

    navigator.back();
    EXPECT_EQ(here(), "page:p1");
    EXPECT_FALSE(navigator.canGoBack());
    navigator.back(); // nowhere to go: nothing happens
    EXPECT_EQ(here(), "page:p1");

    navigator.forward();
    navigator.forward();
    view.answer();
    EXPECT_EQ(here(), "web:http://127.0.0.1/wiki");
    EXPECT_EQ(view.webShown, QStringList({"http://127.0.0.1/wiki"}));
    EXPECT_EQ(view.scrolledTo.back(), QPoint(0, 40)); // where the web page was left
    EXPECT_FALSE(navigator.canGoForward());
}

TEST_F(HistoryNavigatorTest, ANewPageAfterGoingBackDropsWhatLayAhead)
{
    link("p1");
    link("p2");
    link("p3");
    navigator.back();
    navigator.back();
    link("p3");
    EXPECT_EQ(here(), "page:p3");
    EXPECT_FALSE(navigator.canGoForward());
    navigator.back();
    EXPECT_EQ(here(), "page:p1");
}

TEST_F(HistoryNavigatorTest, StepsAreNotRecordedAsNewVisits)
{
    link("p1");
    link("p2");
    int changes = 0;
    QObject::connect(&navigator, &kvq::HistoryNavigator::changed, [&] { ++changes; });
    navigator.back();
    navigator.forward();
    EXPECT_EQ(here(), "page:p2");
    EXPECT_TRUE(navigator.canGoBack());
    EXPECT_FALSE(navigator.canGoForward());
    EXPECT_EQ(changes, 2);
}

TEST_F(HistoryNavigatorTest, TheSamePageAgainIsNoNewStep)
{
    link("p1");
    link("P1"); // a page's name in another letter case is the same page
    EXPECT_FALSE(navigator.canGoBack());
}

TEST_F(HistoryNavigatorTest, ScrollAnswersFindTheirEntryAfterTheHistoryMoved)
{
    link("p1");
    view.scroll = QPoint(0, 700);
    link("p2"); // the answer for p1 comes only after p2 and p3 were reached
    link("p3");
    view.answer();
    navigator.back();
    navigator.back();
    EXPECT_EQ(here(), "page:p1");
    EXPECT_EQ(view.scrolledTo.back(), QPoint(0, 700));
}

TEST_F(HistoryNavigatorTest, WebPageThatMovedOnIsReturnedToAtItsNewAddress)
{
    link("p1");
    navigator.webPageRequested("http://127.0.0.1/old");
    navigator.webAddressChanged("http://127.0.0.1/new"); // a redirect
    link("p2");                                          // a book page again (a command, the web button)
    navigator.back();
    EXPECT_EQ(view.webShown, QStringList({"http://127.0.0.1/new"}));

    // A late address of the web page, once a step back has shown a book page, changes no entry.
    navigator.back();
    navigator.webAddressChanged("http://127.0.0.1/late");
    EXPECT_EQ(here(), "page:p1");
    navigator.forward();
    EXPECT_EQ(view.webShown.last(), "http://127.0.0.1/new");
}

TEST_F(HistoryNavigatorTest, StepThatCannotShowItsPageLeavesTheHistoryWhereItWas)
{
    link("p1");
    link("p2");
    document.present = false; // the view lost its document: rendering raises
    EXPECT_THROW(navigator.back(), kvq::Error);
    EXPECT_EQ(here(), "page:p2");

    document.present = true;
    navigator.back();
    EXPECT_EQ(here(), "page:p1");
    // A link after a failed step is recorded as usual.
    link("p3");
    navigator.back();
    EXPECT_EQ(here(), "page:p1");
}

} // namespace
