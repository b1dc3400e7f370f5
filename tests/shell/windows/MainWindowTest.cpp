// The main window with real widgets and the real web engine, on the screen size the test runs with.

#include "shell/windows/MainWindow.h"

#include "core/platform/ShellFolders.h"
#include "core/state/Edition.h"
#include "core/state/ReadingState.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/web/WebViewAdapter.h"
#include "shell/widgets/SearchResultsModel.h"
#include "shell/windows/NotesWindow.h"
#include "shell/windows/WindowGroup.h"
#include "support/BookFixture.h"
#include "support/FileBytes.h"
#include "support/ReadOnlyFile.h"
#include "support/ShellTestApplication.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

using namespace kvq;

class MainWindowTest : public QObject {
    Q_OBJECT
public:
    explicit MainWindowTest(ShellApplication& app) : m_app(app) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void placedForTheScreen();
    void leftBarByTheEditionsFeatures();
    void panelTogglesAndHideAll();
    void hoverColours();
    void shortcutsReachTheirCommandsFromThePage();
    void bookmarkThatCannotBeStoredIsReportedAndChangesNothing_data();
    void bookmarkThatCannotBeStoredIsReportedAndChangesNothing();
    void rightClickInThePageBringsItsMenu();
    void pageMenuEndsWithPrintingAndPdf();
    void longReaderNameIsCutAndWholeInTheHint();
    void pageAddressesNameTheBookNotItsFolder();
    void searchFindsTheBookAndOpensTheChosenHit();
    void windowStateToggleAndBack();
    void screenshot();
    // Last: its second press ends the run.
    void webButtonShowsTheWebPageThenRestarts();

private:
    template <typename T> T* control(const char* name) const
    {
        T* found = m_shell->mainWindow().findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QRect screenArea() const { return m_shell->mainWindow().screen()->geometry(); }
    QString storedStart() const
    {
        QSettings store(platform::readerSettingsFile(), QSettings::IniFormat);
        return store.value(m_shell->edition().id + QStringLiteral("/Start")).toString();
    }

    ShellApplication& m_app;
    std::unique_ptr<test::BookFixture> m_book;
    std::unique_ptr<Shell> m_shell;
};

void MainWindowTest::initTestCase()
{
    test::storeReaderName(QStringLiteral("Анна"));
    m_book = std::make_unique<test::BookFixture>(QStringLiteral("sample"));
    m_shell = std::make_unique<Shell>(m_app, m_book->path());
    m_shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_shell->mainWindow()));
    // The start page has been rendered once its name is known as the page shown.
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->reading().bookmarkPage(), QStringLiteral("P1"), 20000);
}

void MainWindowTest::cleanupTestCase()
{
    m_shell.reset();
}

void MainWindowTest::placedForTheScreen()
{
    const MainWindow& form = m_shell->mainWindow();
    const int width = screenArea().width();
    QCOMPARE(form.geometry(), screenArea());
    QCOMPARE(control<QToolButton>("closebut")->x(), width - 40);
    QCOMPARE(control<QToolButton>("minbut")->x(), width - 75);
    QCOMPARE(control<QLabel>("logoimage")->x(), width - 97 - 3);
    QCOMPARE(control<QToolButton>("topbut")->width(), width);
    QCOMPARE(control<QToolButton>("nizbut")->width(), width);
    QCOMPARE(control<QToolButton>("leftpanel2")->height(), control<QWidget>("leftpanel")->height());
    QCOMPARE(control<QLabel>("Label1")->y(), 2);
    QCOMPARE(control<QLabel>("userlabel")->y(), 18);
    QCOMPARE(control<QLabel>("userlabel")->text(), QStringLiteral("Анна"));
    QCOMPARE(form.windowTitle(), m_shell->edition().settings.title);
    QVERIFY(!form.windowTitle().contains(QStringLiteral("KvqUser"), Qt::CaseInsensitive));

    // The frame: 2 black pixels round the panels.
    const QRect top = control<QWidget>("toppanel")->geometry();
    QCOMPARE(top.topLeft(), QPoint(2, 2));
    QCOMPARE(top.width(), width - 4);
    QCOMPARE(control<QWidget>("nizpanel")->geometry().bottom(), screenArea().height() - 3);
}

void MainWindowTest::leftBarByTheEditionsFeatures()
{
    // The sample edition has the greeting, the document and the workbook.
    const std::pair<const char*, int> tops[] = {{"authorbut", 45}, {"mult", 101},     {"memobut", 157},
                                                {"wordbut", 213},  {"excelbut", 269}, {"webbut", 325}};
    for (const auto& [name, top] : tops) {
        QCOMPARE(control<QToolButton>(name)->y(), top);
        QVERIFY2(control<QToolButton>(name)->isEnabled(), name);
    }
}

void MainWindowTest::panelTogglesAndHideAll()
{
    MainWindow& form = m_shell->mainWindow();
    auto* nizpanel = control<QWidget>("nizpanel");
    auto* toppanel = control<QWidget>("toppanel");
    auto* leftpanel = control<QWidget>("leftpanel");
    auto* wb = control<QWebEngineView>("wb");
    const int leftpanel2Height = control<QToolButton>("leftpanel2")->height();
    const QRect pageBefore = wb->geometry();

    QTest::mouseClick(control<QToolButton>("nizbut"), Qt::LeftButton);
    QCOMPARE(nizpanel->height(), 15);
    QCOMPARE(control<QToolButton>("nizbut")->text(), QStringLiteral("развернуть панель"));
    QCOMPARE(wb->height(), pageBefore.height() + 99 - 15); // the page takes the space

    // Hide all from the mixed state: each panel is inverted by itself.
    form.toggleAllPanels();
    QCOMPARE(nizpanel->height(), 99);
    QCOMPARE(toppanel->height(), 15);
    QCOMPARE(leftpanel->width(), 18);
    QVERIFY(!control<QToolButton>("memobut")->isVisible());
    QVERIFY(!control<QLabel>("proektname")->isVisible());
    QCOMPARE(control<QToolButton>("leftpanel2")->height(), leftpanel2Height); // keeps its first height
    QCOMPARE(form.findChild<QAction*>(QStringLiteral("N1"))->text(), QStringLiteral("развернуть все панели"));

    form.toggleAllPanels();
    QCOMPARE(nizpanel->height(), 15);
    QCOMPARE(toppanel->height(), 47);
    QCOMPARE(control<QToolButton>("topbut")->y(), 40);
    QCOMPARE(leftpanel->width(), 97);
    QCOMPARE(control<QToolButton>("wordbut")->y(), 213); // shown again where it was
    QCOMPARE(form.findChild<QAction*>(QStringLiteral("N1"))->text(), QStringLiteral("скрыть все панели"));

    form.toggleBottomPanel();
    QCOMPARE(wb->geometry().height(), pageBefore.height());
}

void MainWindowTest::hoverColours()
{
    auto colour = [](QWidget* w) { return w->palette().color(QPalette::WindowText); };
    auto* userlabel = control<QLabel>("userlabel");
    QTest::mouseMove(userlabel, userlabel->rect().center());
    QTRY_COMPARE(colour(userlabel), QColor(48, 109, 208));
    QTest::mouseMove(&m_shell->mainWindow(), QPoint(600, 600));
    QTRY_COMPARE(colour(userlabel), QColor(Qt::black));

    auto* rebr4 = control<QLabel>("rebr4");
    QTest::mouseMove(rebr4, rebr4->rect().center());
    QTRY_COMPARE(colour(rebr4), QColor(145, 196, 0));
    QTest::mouseMove(&m_shell->mainWindow(), QPoint(600, 600));
    QTRY_COMPARE(colour(rebr4), QColor(128, 128, 128));

    auto* nizbut = control<QToolButton>("nizbut");
    auto* title = control<QLabel>("proektname");
    QTest::mousePress(nizbut, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(colour(title), QColor(Qt::yellow));
    QTest::mouseRelease(nizbut, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(colour(title), QColor(Qt::white));
}

void MainWindowTest::shortcutsReachTheirCommandsFromThePage()
{
    auto* wb = control<QWebEngineView>("wb");
    m_shell->mainWindow().activateWindow();
    wb->setFocus();
    QTRY_VERIFY(wb->hasFocus() || (wb->focusProxy() && wb->focusProxy()->hasFocus()));
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);

    QTest::keyClick(focused, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(control<QWidget>("toppanel")->height(), 15);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(control<QWidget>("toppanel")->height(), 47);

    QSettings(platform::readerSettingsFile(), QSettings::IniFormat)
        .setValue(m_shell->edition().id + QStringLiteral("/Start"), QStringLiteral("P9"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    QTRY_COMPARE(storedStart(), QStringLiteral("P1"));

    bool notesOpened = false;
    QTimer::singleShot(200, this, [&] {
        notesOpened = m_shell->notesWindow().isVisible();
        m_shell->notesWindow().hide();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(notesOpened);
}

void MainWindowTest::bookmarkThatCannotBeStoredIsReportedAndChangesNothing_data()
{
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("Ctrl+B") << true;
    QTest::newRow("page menu") << false;
}

void MainWindowTest::bookmarkThatCannotBeStoredIsReportedAndChangesNothing()
{
    QFETCH(bool, byShortcut);
    MainWindow& form = m_shell->mainWindow();
    auto bookmark = [&] {
        if (byShortcut) {
            form.activateWindow();
            // Qt counts the book's window active while a side window it owns still has the keyboard.
            QTRY_VERIFY(QGuiApplication::focusWindow() == form.windowHandle());
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_B,
                            Qt::ControlModifier);
        } else {
            form.findChild<QAction*>(QStringLiteral("N6"))->trigger(); // as a click on the menu item
        }
    };
    const QString file = platform::readerSettingsFile();
    // A stored start page other than the page shown, so that a bookmark that got through would show.
    QSettings(file, QSettings::IniFormat)
        .setValue(m_shell->edition().id + QStringLiteral("/Start"), QStringLiteral("P9"));
    QCOMPARE(m_shell->reading().bookmarkPage(), QStringLiteral("P1"));
    const QByteArray before = test::readFile(file);
    const QSize panels(control<QWidget>("leftpanel")->width(), control<QWidget>("toppanel")->height());

    {
        test::ReadOnlyFile readOnly(file);
        QVERIFY(readOnly.active());
        test::MessageBoxCatcher boxes;
        bookmark();
        QTRY_COMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().contains(file), qPrintable(boxes.texts().first()));
    }

    QCOMPARE(test::readFile(file), before);
    QCOMPARE(storedStart(), QStringLiteral("P9"));
    QVERIFY(form.isVisible());
    QVERIFY(!m_app.terminateRequested());
    QCOMPARE(m_shell->reading().bookmarkPage(), QStringLiteral("P1"));
    QCOMPARE(QSize(control<QWidget>("leftpanel")->width(), control<QWidget>("toppanel")->height()), panels);

    // The shell runs on: with the file writable again, the same command stores the bookmark.
    bookmark();
    QTRY_COMPARE(storedStart(), QStringLiteral("P1"));
}

void MainWindowTest::rightClickInThePageBringsItsMenu()
{
    auto* wb = control<QWebEngineView>("wb");
    auto* menu = m_shell->mainWindow().findChild<QMenu*>(QStringLiteral("PopupMenu2"));
    // A real right click goes through the engine, which asks the view for its menu.
    QWidget* target = wb->focusProxy() ? wb->focusProxy() : wb;
    const QPoint at(300, 300);
    // The engine drops input while it is busy with the page; a reader would click again, and so
    // does the test, a few times at most.
    for (int attempt = 0; attempt < 5 && !menu->isVisible(); ++attempt) {
        QTest::mouseMove(target, at);
        QTest::mousePress(target, Qt::RightButton, {}, at);
        QTest::mouseRelease(target, Qt::RightButton, {}, at);
        if (QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000))
            break;
    }
    QVERIFY(menu->isVisible());
    menu->hide();
}

void MainWindowTest::pageMenuEndsWithPrintingAndPdf()
{
    auto* menu = m_shell->mainWindow().findChild<QMenu*>(QStringLiteral("PopupMenu2"));
    const QList<QAction*> actions = menu->actions();
    QVERIFY(actions.size() >= 3);
    QCOMPARE(actions.at(actions.size() - 2)->text(), QStringLiteral("Печать страницы…"));
    QCOMPARE(actions.at(actions.size() - 2)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QCOMPARE(actions.last()->text(), QStringLiteral("Сохранить страницу в PDF…"));
    QVERIFY(actions.at(actions.size() - 3)->isSeparator());
    using namespace Qt::StringLiterals;
    // The steps back and forward stand first; what stood in the menu before follows in its order,
    // copying, finding, searching and the zoom among it.
    QStringList names;
    for (const QAction* action : actions)
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    QCOMPARE(names, (QStringList{u"pageBack"_s, u"pageForward"_s, u"-"_s, u"pagecopy"_s, u"N4"_s, u"-"_s,
                                 u"N6"_s, u"-"_s, u"findinpage"_s, u"searchbook"_s, u"zoom"_s, u"-"_s,
                                 u"printpage"_s, u"savepdf"_s}));
}

void MainWindowTest::longReaderNameIsCutAndWholeInTheHint()
{
    auto* name = control<QLabel>("userlabel");
    const int strip = control<QToolButton>("leftpanel2")->x();
    const QString longName = QStringLiteral("Александра Константиновна Преображенская");
    // As a saved name reaches the window: through the reading state.
    auto& reading = const_cast<ReadingState&>(m_shell->reading());
    reading.setReaderName(longName);
    QVERIFY2(name->text().endsWith(u'…'), qPrintable(name->text()));
    QVERIFY(longName.startsWith(name->text().chopped(1)));
    QCOMPARE(name->toolTip(), longName);
    QVERIFY2(name->x() + name->width() <= strip, qPrintable(QString::number(name->width())));

    reading.setReaderName(QStringLiteral("Анна"));
    QCOMPARE(name->text(), QStringLiteral("Анна"));
    QCOMPARE(name->toolTip(), QString());
}

// A page's script can read every address in it and send it on: the pictures come from the book, and
// no address tells where the reader keeps it (their user name is in the folder).
void MainWindowTest::pageAddressesNameTheBookNotItsFolder()
{
    auto* wb = control<QWebEngineView>("wb");
    // The page's whole text once every picture in it has come.
    auto pageWithPictures = [wb] {
        std::optional<QVariant> seen;
        wb->page()->runJavaScript(
            QStringLiteral("document.readyState === 'complete' && document.images.length > 0 &&"
                           " [...document.images].every(i => i.complete && i.naturalWidth > 0)"
                           " ? document.documentElement.outerHTML : ''"),
            [&seen](const QVariant& value) { seen = value; });
        (void)QTest::qWaitFor([&seen] { return seen.has_value(); }, 20000);
        return seen.value_or(QVariant()).toString();
    };
    QString page;
    QTRY_VERIFY_WITH_TIMEOUT(!(page = pageWithPictures()).isEmpty(), 20000);
    QVERIFY(page.contains(QStringLiteral("res://")));
    const QString folder = QFileInfo(m_book->path()).absolutePath();
    QVERIFY2(!page.contains(folder) &&
                 !page.contains(QString::fromLatin1(QUrl::toPercentEncoding(folder, "/"))),
             qPrintable(page.left(400)));
}

void MainWindowTest::searchFindsTheBookAndOpensTheChosenHit()
{
    MainWindow& form = m_shell->mainWindow();
    auto* wb = control<QWebEngineView>("wb");
    form.activateWindow();
    wb->setFocus();
    QTRY_VERIFY(wb->hasFocus() || (wb->focusProxy() && wb->focusProxy()->hasFocus()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    auto* panel = form.findChild<QWidget*>(QStringLiteral("searchpanel"));
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QVERIFY(wb->geometry().contains(panel->geometry().translated(wb->pos())));
    auto* query = panel->findChild<QLineEdit*>(QStringLiteral("searchquery"));
    QTRY_VERIFY(query->hasFocus());

    // Typing Cyrillic keys is beyond the test's keyboard. Two words: a page's snippet goes where they
    // meet, past the first "чай" of its page.
    query->setText(QStringLiteral("САМОВАР ЧАЙ"));
    QTest::keyClick(query, Qt::Key_Return);
    auto* list = panel->findChild<QListView*>(QStringLiteral("searchresults"));
    auto* results = qobject_cast<SearchResultsModel*>(list->model());
    QTRY_VERIFY_WITH_TIMEOUT(results->rowCount() > 0, 20000);
    QVERIFY(panel->findChild<QLabel*>(QStringLiteral("searchstatus"))
                ->text()
                .startsWith(QStringLiteral("Найдено")));
    QVERIFY(results->data(results->index(0), Qt::DisplayRole).toString().contains(QStringLiteral("амовар")));

    // A hit that is not the first of its letters on its page: the page's find must step to it.
    int chosen = -1;
    for (int row = 0; row < results->rowCount() && chosen < 0; ++row) {
        if (results->row(row).snippet.sameTextBefore > 0)
            chosen = row;
    }
    QVERIFY(chosen >= 0);
    const SearchResultsModel::Row hit = results->row(chosen);
    int activeMatch = -1;
    const QMetaObject::Connection finds = connect(
        wb->page(), &QWebEnginePage::findTextFinished, this, [&](const QWebEngineFindTextResult& result) {
            if (result.numberOfMatches() > 0) // not the answer to the find ended at the hit
                activeMatch = result.activeMatch();
        });
    list->setFocus();
    list->setCurrentIndex(results->index(chosen));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->reading().bookmarkPage().toUpper(), hit.page, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(activeMatch, hit.snippet.sameTextBefore + 1, 20000);
    disconnect(finds);

    QTest::keyClick(query, Qt::Key_Escape);
    QTRY_VERIFY(!panel->isVisible());
    wb->page()->findText(QString());
    // Back to the start page, where the next cases begin.
    m_shell->mainWindow().view().navigate(QStringLiteral("about:blankP1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->reading().bookmarkPage(), QStringLiteral("P1"), 20000);
}

void MainWindowTest::windowStateToggleAndBack()
{
    MainWindow& form = m_shell->mainWindow();
    const QRect area = screenArea();
    m_shell->windows().toggleWindowedMode();
    QVERIFY(m_shell->windows().windowedMode());
    QVERIFY(!(form.windowFlags() & Qt::FramelessWindowHint));
    QTRY_COMPARE(form.size(), QSize(area.width() - 50, area.height() - 50));
    // The controls by the right edge follow it into the smaller window.
    for (const char* name : {"closebut", "minbut", "logoimage"}) {
        const QWidget* control = form.findChild<QWidget*>(QString::fromLatin1(name));
        const QRect inWindow(control->mapTo(&form, QPoint(0, 0)), control->size());
        QVERIFY2(form.rect().contains(inWindow), name);
        QVERIFY2(inWindow.right() > form.width() - 120, name);
    }
    m_shell->windows().toggleWindowedMode();
    QVERIFY(!m_shell->windows().windowedMode());
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
    QTRY_COMPARE(form.size(), area.size());
    // The toggle does not start the book again: the page shown stays.
    QCOMPARE(m_shell->reading().bookmarkPage(), QStringLiteral("P1"));

    // The keyboard has the same toggle, from the page too.
    for (const bool windowed : {true, false}) {
        form.activateWindow();
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::activeWindow() == &form);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        QTRY_COMPARE(m_shell->windows().windowedMode(), windowed);
        QTRY_COMPARE(form.size(), windowed ? QSize(area.width() - 50, area.height() - 50) : area.size());
    }
}

void MainWindowTest::screenshot()
{
    QTest::qWait(500); // let the page finish painting its pictures
    const QString folder = qEnvironmentVariable("KVQ_ARTIFACTS_DIR", QStringLiteral(KVQ_ARTIFACTS_DIR));
    QDir().mkpath(folder);
    const QRect area = screenArea();
    const QString file =
        QStringLiteral("%1/main-window-%2x%3.png").arg(folder).arg(area.width()).arg(area.height());
    const QPixmap shot = m_shell->mainWindow().screen()->grabWindow(0);
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(file));
    qInfo("screenshot: %s", qPrintable(file));
}

void MainWindowTest::webButtonShowsTheWebPageThenRestarts()
{
    MainWindow& form = m_shell->mainWindow();
    auto* webbut = control<QToolButton>("webbut");
    const QString workspace = m_shell->edition().workspace;
    QVERIFY(QFileInfo::exists(workspace));
    QCOMPARE(webbut->toolTip(), m_shell->edition().settings.browserHint);

    QTest::mouseClick(webbut, Qt::LeftButton);
    QVERIFY(form.browserMode());
    QCOMPARE(webbut->toolTip(), QStringLiteral("скрыть браузер"));
    QTRY_COMPARE(control<QWebEngineView>("wb")->url(), QUrl(m_shell->edition().settings.browserLink));

    // The second press starts the book anew and closes this run with its close phase.
    QTest::mouseClick(webbut, Qt::LeftButton);
    QTRY_VERIFY(!form.isVisible());
    QVERIFY(!QFileInfo::exists(workspace));
}

int main(int argc, char** argv)
{
    test::ShellTestApplication shell(argc, argv, {.shellFontFaces = true});
    MainWindowTest test(shell.app());
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"
