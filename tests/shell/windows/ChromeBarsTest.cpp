// The bars of the book's frame on a window of their own, as the reader's mouse reaches them through
// the window system: a right click brings the panel menu, a double click on the title bar asks for
// the other window state.

#include "shell/windows/AdvertBar.h"
#include "shell/windows/LeftBar.h"
#include "shell/windows/TitleBar.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <memory>

using namespace kvq;

class ChromeBarsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rightClickBringsThePanelMenu_data();
    void rightClickBringsThePanelMenu();
    void doubleClickOnTheTitleBar_data();
    void doubleClickOnTheTitleBar();

private:
    // The spot of the named control the mouse goes to, in the window's coordinates: a control's
    // centre, or for a bar a place on it that no control covers.
    QPoint spot(const QString& name) const;

    std::unique_ptr<QWidget> m_window;
    TitleBar* m_title = nullptr;
    AdvertBar* m_advert = nullptr;
    LeftBar* m_left = nullptr;
};

void ChromeBarsTest::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 700);
    m_title = new TitleBar(m_window.get());
    m_advert = new AdvertBar(m_window.get());
    m_left = new LeftBar(m_window.get());
    // Where the book's window puts them when nothing is folded.
    m_title->setGeometry(0, 0, 1000, PanelToggles::TopHeight);
    m_advert->setGeometry(0, 700 - PanelToggles::BottomHeight, 1000, PanelToggles::BottomHeight);
    m_left->setGeometry(0, PanelToggles::TopHeight, PanelToggles::LeftWidth,
                        700 - PanelToggles::TopHeight - PanelToggles::BottomHeight);
    m_title->placeForWidth(1000);
    m_advert->placeForWidth(1000);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void ChromeBarsTest::cleanup()
{
    m_window.reset();
}

QPoint ChromeBarsTest::spot(const QString& name) const
{
    const std::pair<const char*, QPoint> bareSpots[] = {
        {"toppanel", {500, 20}}, {"nizpanel", {500, 40}}, {"leftpanel", {65, 200}}};
    auto* control = m_window->findChild<QWidget*>(name);
    if (!control)
        qFatal("no control %s", qPrintable(name));
    for (const auto& [bar, at] : bareSpots) {
        if (name == QLatin1String(bar)) {
            if (control->childAt(at))
                qFatal("the spot on %s is covered by %s", bar,
                       qPrintable(control->childAt(at)->objectName()));
            return control->mapTo(m_window.get(), at);
        }
    }
    return control->mapTo(m_window.get(), control->rect().center());
}

void ChromeBarsTest::rightClickBringsThePanelMenu_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("bar"); // which of the bars, from the top
    QTest::newRow("title bar") << "toppanel" << 0;
    QTest::newRow("title bar's strip") << "topbut" << 0;
    QTest::newRow("the title on its bar") << "proektname" << 0;
    QTest::newRow("advert bar") << "nizpanel" << 1;
    QTest::newRow("advert bar's strip") << "nizbut" << 1;
    QTest::newRow("an advert line on its bar") << "rebr2" << 1;
    QTest::newRow("left bar") << "leftpanel" << 2;
    QTest::newRow("left bar's strip") << "leftpanel2" << 2;
    QTest::newRow("the name caption on its bar") << "Label1" << 2;
}

void ChromeBarsTest::rightClickBringsThePanelMenu()
{
    QFETCH(QString, clicked);
    QFETCH(int, bar);
    ChromeBar* const bars[] = {m_title, m_advert, m_left};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (ChromeBar* each : bars)
        spies.push_back(std::make_unique<QSignalSpy>(each, &ChromeBar::panelMenuRequested));

    const QPoint at = spot(clicked);
    QTest::mouseClick(m_window->windowHandle(), Qt::RightButton, {}, at);

    for (int i = 0; i < int(std::size(bars)); ++i) {
        const QSignalSpy& spy = *spies[i];
        QCOMPARE(spy.size(), i == bar ? 1 : 0);
        // The menu opens where the mouse is.
        if (i == bar)
            QCOMPARE(spy.first().first().toPoint(), m_window->mapToGlobal(at));
    }
}

void ChromeBarsTest::doubleClickOnTheTitleBar_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("requests");
    QTest::newRow("the bar") << "toppanel" << 1;
    QTest::newRow("the title") << "proektname" << 1;
    // Its buttons take the clicks as their own.
    QTest::newRow("the strip") << "topbut" << 0;
    QTest::newRow("the minimise button") << "minbut" << 0;
}

void ChromeBarsTest::doubleClickOnTheTitleBar()
{
    QFETCH(QString, clicked);
    QFETCH(int, requests);
    QSignalSpy doubleClicks(m_title, &TitleBar::doubleClicked);
    QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, spot(clicked));
    QCOMPARE(doubleClicks.size(), requests);
}

QTEST_MAIN(ChromeBarsTest)

#include "ChromeBarsTest.moc"
