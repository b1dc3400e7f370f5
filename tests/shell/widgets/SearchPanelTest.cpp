// The book's search panel with a real book, its word index and the widgets a reader meets: what it
// shows for a query, what a screen reader hears of it, and what choosing a page hands on.
#include "shell/widgets/SearchPanel.h"

#include "core/package/Cp1251.h"
#include "core/platform/ErrorReporter.h"
#include "core/viewer/BookSearch.h"
#include "core/viewer/SearchIndex.h"
#include "shell/widgets/SearchResultsModel.h"
#include "support/RecordingReporter.h"
#include "support/SearchBook.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace kvq;

namespace {

using kvq::test::RecordingReporter;

// The prose of the search's own tests, and a page where one word is spelt three ways, the third
// spelling by the word the query pairs it with.
test::SearchBook::Pages panelPages()
{
    // Starts from the shared Russian pages, so the titles and counts in the data rows below depend
    // on those pages; P6 is added after them.
    test::SearchBook::Pages pages = test::russianPages();
    // P6 has the word with "ё" in its title and in its first two paragraphs, and with "е" only in
    // the third, next to "подарки"; the "yo and ye" row below relies on this order.
    pages.push_back(
        {QStringLiteral("P6"),
         QStringLiteral("<title>Ёлочка</title><p>ёлочка в лесу. Мы долго шли по снегу через поле, "
                        "потом через овраг, к реке и дальше к дому.</p><p>«Ёлочка» на опушке. "
                        "Мы шли и шли по дороге, по снегу, по полю и по лесу.</p><p>Зелёная "
                        "елочка и подарки.</p>")});
    return pages;
}

// WCAG's contrast of two colours, from 1 to 21.
double contrast(const QColor& a, const QColor& b)
{
    // WCAG relative luminance: each sRGB channel is linearised, then weighted red 0.2126, green
    // 0.7152, blue 0.0722.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            // Worked example: a channel of 0 gives 0 and a channel of 1 gives 1, so white has
            // luminance 1 and black has 0.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The 0.05 offset keeps the ratio finite for black: white on black gives 1.05 / 0.05 = 21, and
    // two equal colours give 1.
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    // Dividing the larger by the smaller makes the result the same whichever colour is passed
    // first.
    return std::max(la, lb) / std::min(la, lb);
}

} // namespace

class SearchPanelTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Each test function gets a fresh, exposed host; openPanel parents the panel to it, so
        // resetting the host also deletes the panel.
        m_area = std::make_unique<QWidget>();
        m_area->resize(900, 700);
        m_area->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_area.get()));
    }
    void cleanup()
    {
        // The host, and with it the panel, goes before the book whose resources the panel's search
        // was built from.
        m_area.reset();
        m_book.reset();
    }

    void pagesFoundOnePerRowWithTitleCountAndHit_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<int>("firstHits");
        QTest::addColumn<QString>("firstHit"); // as the page shows it
        // Five hits on one page for "чай" show that forms of the word are counted; the expected
        // first hit keeps the page's capital letter.
        QTest::newRow("word in five forms") << "чай"
                                            << "Найдено страниц: 4"
                                            << "Чаепитие" << 5 << "Чай";
        QTest::newRow("form of a word") << "самоваром"
                                        << "Найдено страниц: 1"
                                        << "Самовар" << 2 << "самовара";
        QTest::newRow("phrase") << "\"зелёный чай\""
                                << "Найдено страниц: 1"
                                << "Чай в России" << 1 << "Зелёный чай";
        // An empty title marks the row where only the status and an empty list are checked.
        QTest::newRow("nothing") << "кофе"
                                 << "Ничего не найдено" << QString() << 0 << QString();
    }
    void pagesFoundOnePerRowWithTitleCountAndHit()
    {
        QFETCH(QString, query);
        QFETCH(QString, status);
        QFETCH(QString, firstTitle);
        QFETCH(int, firstHits);
        QFETCH(QString, firstHit);
        SearchPanel& panel = openPanel(test::SearchBook::Index::Written);
        ask(panel, query);
        QCOMPARE(panel.findChild<QLabel*>("searchstatus")->text(), status);
        auto* list = panel.findChild<QListView*>("searchresults");
        // The list has no rows here, so index(0, 0) would be invalid; the test stops after the row
        // count.
        if (firstTitle.isEmpty()) {
            QCOMPARE(list->model()->rowCount(), 0);
            return;
        }
        const QModelIndex first = list->model()->index(0, 0);
        QCOMPARE(first.data(SearchResultsModel::TitleRole).toString(), firstTitle);
        QCOMPARE(first.data(SearchResultsModel::HitCountRole).toInt(), firstHits);
        const QString snippet = first.data(SearchResultsModel::SnippetRole).toString();
        // The marked hit is the snippet's substring from HitStartRole, of HitLengthRole
        // characters; matching it against the page's text checks both offsets.
        QCOMPARE(snippet.mid(first.data(SearchResultsModel::HitStartRole).toInt(),
                             first.data(SearchResultsModel::HitLengthRole).toInt()),
                 firstHit);
    }

    void looksPartOfTheBook()
    {
        SearchPanel& panel = openPanel(test::SearchBook::Index::Written);
        ask(panel, QStringLiteral("чай"));
        auto* status = panel.findChild<QLabel*>("searchstatus");
        QVERIFY(status->isVisible());
        // Its text readable on what lies behind it (the panel's own white).
        QVERIFY2(contrast(status->palette().color(QPalette::WindowText),
                          panel.palette().color(QPalette::Window)) >= 4.5,
                 "the status line is hard to read");
        auto* close = panel.findChild<QAbstractButton*>("searchclose");
        QVERIFY(close->isVisible());
        QVERIFY(!close->icon().isNull()); // the cross shows without the pointer over it
        auto* list = panel.findChild<QListView*>("searchresults");
        // With no horizontal scroll bar and a row no wider than the viewport, a long snippet has
        // to wrap instead of running past the edge.
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        // A row's snippet is wrapped inside the list, not cut at its edge.
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QVERIFY(row.width() <= list->viewport()->width());
        // A height of three font lines is the least this test accepts for a row whose snippet
        // wraps.
        QVERIFY(row.height() >= 3 * QFontMetrics(list->font()).height());
    }

    void screenReaderHearsThePanelItsFieldAndEachRow()
    {
        SearchPanel& panel = openPanel(test::SearchBook::Index::Written);
        ask(panel, QStringLiteral("самовар"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&panel)->text(QAccessible::Name),
                 QStringLiteral("Поиск по книге"));
        auto* query = panel.findChild<QLineEdit*>("searchquery");
        QCOMPARE(QAccessible::queryAccessibleInterface(query)->text(QAccessible::Name),
                 QStringLiteral("Что искать в книге"));
        auto* list = panel.findChild<QListView*>("searchresults");
        QAccessibleInterface* listAccess = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(listAccess->text(QAccessible::Name), QStringLiteral("Найденные страницы"));
        // There is one accessible child for each result row; "самовар" finds a single page, as the
        // status rows above show.
        QCOMPARE(listAccess->childCount(), 1);
        const QString row = listAccess->child(0)->text(QAccessible::Name);
        // The row's name begins with the title and the hit count, and the snippet text follows it.
        QVERIFY2(row.startsWith(QStringLiteral("Самовар, 2 совпадения: ")), qPrintable(row));
        QVERIFY2(row.contains(QStringLiteral("Без самовара не обходилось")), qPrintable(row));
    }

    void choosingAPageHandsOnItsHitAndCloses_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("hitText");
        QTest::addColumn<int>("sameTextBefore");
        QTest::newRow("first hit") << "самовар"
                                   << "P2"
                                   << "самовара" << 0;
        // The snippet goes where both words meet: the third spelling of the word, which the page's
        // find, taking "ё" for "е" and capitals for small letters, reaches after two others.
        QTest::newRow("yo and ye counted alike") << "елочка подарки"
                                                 << "P6"
                                                 << "елочка" << 2;
    }
    void choosingAPageHandsOnItsHitAndCloses()
    {
        QFETCH(QString, query);
        QFETCH(QString, page);
        QFETCH(QString, hitText);
        QFETCH(int, sameTextBefore);
        SearchPanel& panel = openPanel(test::SearchBook::Index::Written);
        ask(panel, query);
        // The spies are attached after ask(), so they record only what the click causes.
        QSignalSpy chosen(&panel, &SearchPanel::hitChosen);
        QSignalSpy closed(&panel, &SearchPanel::closed);
        auto* list = panel.findChild<QListView*>("searchresults");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QCOMPARE(chosen.size(), 1);
        // hitChosen's arguments, in order: the page id, the hit's text, and how many matches of
        // the same text come before it on that page.
        QCOMPARE(chosen[0][0].toString(), page);
        QCOMPARE(chosen[0][1].toString(), hitText);
        // Worked example: in P6 the "елочка" hit comes after the title's and the first paragraph's
        // spellings, so the count is 2.
        QCOMPARE(chosen[0][2].toInt(), sameTextBefore);
        QVERIFY(!panel.isVisible());
        // Choosing a page hides the panel without emitting closed; closed is left for the reader's
        // own closing, tested below.
        QCOMPARE(closed.size(), 0); // the hit stays marked in the page
    }

    void closingByTheReaderTakesTheMarksOff_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("cross") << false;
    }
    void closingByTheReaderTakesTheMarksOff()
    {
        // Both ways of closing must emit closed exactly once and hide the panel.
        QFETCH(bool, byEscape);
        SearchPanel& panel = openPanel(test::SearchBook::Index::Written);
        ask(panel, QStringLiteral("чай"));
        QSignalSpy closed(&panel, &SearchPanel::closed);
        if (byEscape)
            QTest::keyClick(panel.findChild<QLineEdit*>("searchquery"), Qt::Key_Escape);
        else
            QTest::mouseClick(panel.findChild<QAbstractButton*>("searchclose"), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
        QVERIFY(!panel.isVisible());
    }

    void bookWithoutIndexIsScanned()
    {
        // With no index the panel still answers, by scanning the pages, with the same count as the
        // indexed search.
        SearchPanel& panel = openPanel(test::SearchBook::Index::None);
        ask(panel, QStringLiteral("самовар"));
        QCOMPARE(panel.findChild<QLabel*>("searchstatus")->text(), QStringLiteral("Найдено страниц: 1"));
        // A book without an index is not reported as an error.
        QVERIFY(m_reporter.texts.isEmpty());
    }

    void damagedIndexIsNamedAndTheBookScanned()
    {
        // The index is given as 300 repeated bytes, which fail its check.
        SearchPanel& panel = openPanel(test::SearchBook::Index::Given, QByteArray(300, '\x5a'));
        auto* status = panel.findChild<QLabel*>("searchstatus");
        // Said once the index has been checked, before anything is asked.
        QTRY_COMPARE(status->text(), SearchIndex::damagedMessage());
        ask(panel, QStringLiteral("самовар"));
        // The damage notice stays first, and the result follows it after a newline.
        QCOMPARE(status->text(), SearchIndex::damagedMessage() + QStringLiteral("\nНайдено страниц: 1"));
        QVERIFY(m_reporter.texts.isEmpty());
    }

private:
    SearchPanel& openPanel(test::SearchBook::Index index, const QByteArray& given = {})
    {
        // Each call replaces the book, so a test function opens one panel on one book.
        m_book = std::make_unique<test::SearchBook>(panelPages(), index, given);
        // The panel takes the reporter and uses the host as its parent; it is never deleted here,
        // only with the host in cleanup.
        auto* panel =
            new SearchPanel(new BookSearch(*m_book->resources, QStringLiteral("Мария"), m_book->path),
                            m_reporter, m_area.get());
        // open() makes the panel visible, which the visibility checks in the tests depend on.
        panel->open();
        return *panel;
    }

    // Types the query as a reader does and waits for the answer.
    void ask(SearchPanel& panel, const QString& query)
    {
        auto* field = panel.findChild<QLineEdit*>("searchquery");
        auto* status = panel.findChild<QLabel*>("searchstatus");
        // Clearing first stops a second query from being added to the end of an earlier one.
        field->clear();
        // Key by key, as typed: Cyrillic letters have no key code of their own.
        for (const QChar c : query)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(field, Qt::Key_Return);
        // The wait ends only when the status carries one of the result wordings; a damaged-index
        // notice alone matches neither, so it does not end the wait early.
        QTRY_VERIFY(status->text().contains(QStringLiteral("Найдено")) ||
                    status->text().contains(QStringLiteral("Ничего")));
    }

    std::unique_ptr<QWidget> m_area;
    std::unique_ptr<test::SearchBook> m_book;
    // One reporter serves the whole test object; the fallback tests check that nothing reaches it.
    RecordingReporter m_reporter;
};

// Because widgets are included, QTEST_MAIN creates a QApplication, which the panel and its widgets
// need.
QTEST_MAIN(SearchPanelTest)
#include "SearchPanelTest.moc"
