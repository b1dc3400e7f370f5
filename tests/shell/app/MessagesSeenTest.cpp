// Messages and dialogs raised while a book opens stand above its full-screen main window, centred on
// it, so that the reader sees them and can answer them. Real starts under X without a window
// manager, where the server's stacking order is what the reader sees.

#include "core/package/Package.h"
#include "core/platform/ShellFolders.h"
#include "shell/app/BookCommands.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/ReaderNameDialog.h"
#include "support/BookFixture.h"
#include "support/ReadOnlyFile.h"
#include "support/ShellTestApplication.h"
#include "support/XStacking.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

using namespace kvq;

namespace {

constexpr int limitMs = 20000;

MainWindow* mainWindowOnTheScreen()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<MainWindow*>(w))
            return main;
    }
    return nullptr;
}

// Empty when the centres of the two rectangles lie within a pixel of each other (odd sizes round).
QString centredOn(const QRect& inner, const QRect& outer, const char* what)
{
    const QPoint off = inner.center() - outer.center();
    if (std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1)
        return {};
    return QStringLiteral("not centred on %1: %2,%3 off")
        .arg(QLatin1StringView(what))
        .arg(off.x())
        .arg(off.y());
}

// Empty when the book has come to rest on the screen: its main window shown, with the page view's
// drawing surface in it (adding it makes the window anew, which comes on top of what is there).
QString bookAtRest(const MainWindow& main)
{
    if (!main.windowHandle() || !main.windowHandle()->isExposed())
        return QStringLiteral("the main window is not on the screen yet");
    if (!main.findChild<QWebEngineView*>(QStringLiteral("wb"))->focusProxy())
        return QStringLiteral("the page view has not settled yet");
    return {};
}

// Where a message box stands: empty when the reader sees it as they should, else what is wrong.
QString misplaced(const QMessageBox& box, const test::XStacking& x)
{
    if (!box.windowHandle() || !box.windowHandle()->isExposed())
        return QStringLiteral("the box is not on the screen");
    MainWindow* main = mainWindowOnTheScreen();
    if (!main || !main->isVisible()) // the create phase: nothing of the book on the screen yet
        return centredOn(box.frameGeometry(), box.screen()->availableGeometry(), "the screen");
    if (QString why = bookAtRest(*main); !why.isEmpty())
        return why;
    if (QString why = x.above(&box, main); !why.isEmpty())
        return why;
    if (QString why = centredOn(box.frameGeometry(), main->frameGeometry(), "the main window");
        !why.isEmpty())
        return why;
    if (box.parentWidget() != main)
        return QStringLiteral("the box does not belong to the main window");
    return {};
}

// Waits, in whichever loop runs (a box or a modal dialog runs its own), for a window to show, then
// for it to stand where the reader sees it or for the limit to pass; then keeps what it found and
// answers the window.
class WindowWatch {
public:
    struct Seen {
        QString text;
        QString misplaced;
    };
    // The window shown now, if any; what is wrong with its place; answers it, giving its text.
    using Find = std::function<QWidget*()>;
    using Judge = std::function<QString(QWidget&)>;
    using Answer = std::function<QString(QWidget&)>;

    WindowWatch(Find find, Judge judge, Answer answer)
        : m_find(std::move(find)), m_judge(std::move(judge)), m_answer(std::move(answer))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }
    const QList<Seen>& seen() const { return m_seen; }

private:
    void look()
    {
        QWidget* window = m_find();
        if (!window)
            return;
        if (window != m_window) {
            m_window = window;
            m_since.start();
        }
        const QString why = m_judge(*window);
        if (!why.isEmpty() && m_since.elapsed() < limitMs)
            return; // not yet: look again
        m_window = nullptr;
        m_seen.append({m_answer(*window), why});
    }

    Find m_find;
    Judge m_judge;
    Answer m_answer;
    QTimer m_timer;
    QPointer<QWidget> m_window;
    QElapsedTimer m_since;
    QList<Seen> m_seen;
};

// Every message box: judged by its place, answered with OK.
class BoxWatch : public WindowWatch {
public:
    explicit BoxWatch(const test::XStacking& x)
        : WindowWatch(
              []() -> QWidget* {
                  for (QWidget* w : QApplication::topLevelWidgets()) {
                      if (qobject_cast<QMessageBox*>(w) && w->isVisible())
                          return w;
                  }
                  return nullptr;
              },
              [&x](QWidget& box) { return misplaced(static_cast<QMessageBox&>(box), x); },
              [](QWidget& box) {
                  static_cast<QMessageBox&>(box).accept();
                  return static_cast<QMessageBox&>(box).text();
              })
    {
    }
};

// Flips one byte in the middle of a book's entry, which the entry's checksum then refuses.
bool damageEntry(const QString& bookPath, const ResourceType& type, const QString& name)
{
    QByteArray entry;
    {
        const Package package = Package::open(bookPath);
        const PackageEntry* found = package.find(type, name);
        if (!found)
            return false;
        entry = package.data(*found).toByteArray();
    }
    QFile file(bookPath);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(entry);
    if (at < 0 || entry.isEmpty() || bytes.indexOf(entry, at + 1) >= 0)
        return false;
    bytes[at + entry.size() / 2] = char(bytes[at + entry.size() / 2] ^ 0x20);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

QString editionIdOf(const QString& bookPath)
{
    return Package::open(bookPath).editionId();
}

} // namespace

class MessagesSeenTest : public QObject {
    Q_OBJECT
public:
    explicit MessagesSeenTest(ShellApplication& app) : m_app(app) {}

private slots:
    void init() { QFile::remove(platform::readerSettingsFile()); }
    void messageWhileTheBookOpensStandsAboveIt_data();
    void messageWhileTheBookOpensStandsAboveIt();
    void greetingNotFoundStandsOnTheMainWindow();

private:
    ShellApplication& m_app;
    test::XStacking m_x;
};

// What a row does to the book or the reader's settings before the start.
using Preparation = std::function<bool(const QString& bookPath)>;
Q_DECLARE_METATYPE(Preparation)

void MessagesSeenTest::messageWhileTheBookOpensStandsAboveIt_data()
{
    QTest::addColumn<Preparation>("prepare");
    QTest::addColumn<bool>("readOnlySettings");
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<QString>("message");

    const Preparation missingStartPage = [](const QString& book) {
        QSettings store(platform::readerSettingsFile(), QSettings::IniFormat);
        store.setValue(editionIdOf(book) + QStringLiteral("/Start"), QStringLiteral("P77"));
        store.sync();
        return store.status() == QSettings::NoError;
    };
    const Preparation nothing = [](const QString&) { return true; };
    const Preparation damagedStartPage = [](const QString& book) {
        return damageEntry(book, ResourceType::number(RT_HTML), QStringLiteral("P1"));
    };
    const Preparation damagedAdvert = [](const QString& book) {
        return damageEntry(book, ResourceType::named(QStringLiteral("DATA")), QStringLiteral("ADVBLOCK"));
    };

    QTest::newRow("start page the book lacks")
        << missingStartPage << false << false << QStringLiteral("Resource P77 not found");
    QTest::newRow("settings store read-only")
        << nothing << true << false << QStringLiteral("Не удалось сохранить настройку «Start»");
    QTest::newRow("damaged start page") << damagedStartPage << false << false << QStringLiteral("«P1»");
    QTest::newRow("damaged advert block, before the window shows")
        << damagedAdvert << false << false << QStringLiteral("«ADVBLOCK»");
    QTest::newRow("first run, start page the book lacks, then the name dialog")
        << missingStartPage << false << true << QStringLiteral("Resource P77 not found");
}

void MessagesSeenTest::messageWhileTheBookOpensStandsAboveIt()
{
    QFETCH(Preparation, prepare);
    QFETCH(bool, readOnlySettings);
    QFETCH(bool, firstRun);
    QFETCH(QString, message);

    if (!firstRun)
        test::storeReaderName(QStringLiteral("Анна"));
    test::BookFixture book(QStringLiteral("minimal"));
    QVERIFY(prepare(book.path()));
    std::optional<test::ReadOnlyFile> readOnly;
    if (readOnlySettings) {
        readOnly.emplace(platform::readerSettingsFile());
        QVERIFY(readOnly->active());
    }

    BoxWatch boxes(m_x);
    Shell shell(m_app, book.path());
    // On a first run the name dialog opens once the message is answered, above the book as well.
    ReaderNameDialog& dialog = shell.nameDialog();
    QStringList boxesBeforeTheDialog;
    WindowWatch dialogs([&]() -> QWidget* { return dialog.isVisible() ? &dialog : nullptr; },
                        [&](QWidget&) {
                            const QString why = m_x.above(&dialog, &shell.mainWindow());
                            return why.isEmpty() ? bookAtRest(shell.mainWindow()) : why;
                        },
                        [&](QWidget&) {
                            for (const BoxWatch::Seen& box : boxes.seen())
                                boxesBeforeTheDialog.append(box.text);
                            dialog.close();
                            return QString();
                        });
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell.mainWindow()));
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.seen().isEmpty(), limitMs);
    QCOMPARE(boxes.seen().size(), 1);
    const BoxWatch::Seen& seen = boxes.seen().first();
    QVERIFY2(seen.text.contains(message), qPrintable(seen.text));
    QVERIFY2(seen.misplaced.isEmpty(), qPrintable(seen.misplaced));

    if (firstRun) {
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.seen().size(), 1, limitMs);
        QVERIFY2(dialogs.seen().first().misplaced.isEmpty(), qPrintable(dialogs.seen().first().misplaced));
        QCOMPARE(boxesBeforeTheDialog, QStringList{seen.text});
    }
    shell.mainWindow().close();
}

// The greeting window shows only once its greeting is found, so its message stands on the window it
// was opened from.
void MessagesSeenTest::greetingNotFoundStandsOnTheMainWindow()
{
    test::storeReaderName(QStringLiteral("Анна"));
    test::EditionCopy edition(QStringLiteral("sample"));
    edition.remove(QStringLiteral("Audiopr.mp3"));
    test::BookFixture book(edition.path());
    Shell shell(m_app, book.path());
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell.mainWindow()));
    QTRY_VERIFY_WITH_TIMEOUT(bookAtRest(shell.mainWindow()).isEmpty(), limitMs);

    BoxWatch boxes(m_x);
    shell.commands().openGreeting();
    QCOMPARE(boxes.seen().size(), 1);
    QCOMPARE(boxes.seen().first().text, QStringLiteral("Не найдено аудио-приветствие"));
    QVERIFY2(boxes.seen().first().misplaced.isEmpty(), qPrintable(boxes.seen().first().misplaced));
    shell.mainWindow().close();
}

int main(int argc, char** argv)
{
    test::ShellTestApplication shell(argc, argv);
    MessagesSeenTest test(shell.app());
    return QTest::qExec(&test, argc, argv);
}

#include "MessagesSeenTest.moc"
