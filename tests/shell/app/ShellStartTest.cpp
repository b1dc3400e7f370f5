// Start and end of a book run with its real windows: what a damaged or incomplete edition does to
// the start, and what the end leaves behind.

#include "core/state/ReadingState.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/windows/MainWindow.h"
#include "support/BookFixture.h"
#include "support/ShellTestApplication.h"

#include <QDir>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace kvq;

// The slots share the one ShellApplication that main builds, and QtTest runs private slots in the
// order they are declared, so a state the application keeps from one case is seen by every case
// after it.
class ShellStartTest : public QObject {
    Q_OBJECT
public:
    explicit ShellStartTest(ShellApplication& app) : m_app(app) {}

private slots:
    // QtTest calls init before every test function, so each case starts with the same stored
    // reader name whatever an earlier case did.
    void init() { test::storeReaderName(QStringLiteral("Анна")); }
    void settingThatIsNotANumberIsReportedAndTheShellRunsOn();
    void closingTheBookRemovesItsWorkspace();
    void minimalEditionParksTheFeatureButtons();
    // Last: a terminate request ends the application's loops for good.
    void editionWithoutSettingsStopsWithItsMessage();

private:
    // Lists the folders under the generic data location's kavquill folder whose names end in
    // "temp"; the cases compare two such lists to find the folder one Shell made.
    static QStringList workspaces()
    {
        const QDir data(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/kavquill"));
        return data.entryList({QStringLiteral("*temp")}, QDir::Dirs);
    }

    ShellApplication& m_app;
};

// Without settings.ini the Shell's construction reports the missing settings and asks the
// application to terminate; what matters is what the workspace holds afterwards.
void ShellStartTest::editionWithoutSettingsStopsWithItsMessage()
{
    test::EditionCopy edition(QStringLiteral("minimal"));
    edition.remove(QStringLiteral("settings.ini"));
    test::BookFixture book(edition.path());
    // Taken before the Shell exists, so the one new folder can be told from folders left by
    // earlier runs.
    const QStringList before = workspaces();
    // Made outside the inner block so it still collects while the Shell is destroyed, which lets
    // the last check prove the message did not come again.
    test::MessageBoxCatcher boxes;
    {
        Shell shell(m_app, book.path());
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Не найдены настройки издания!")});
        QVERIFY(m_app.terminateRequested());
        shell.show(); // the show phase still runs once
        QVERIFY(QTest::qWaitForWindowExposed(&shell.mainWindow()));
        shell.mainWindow().close(); // and no close phase follows
    }
    const QStringList after = workspaces();
    // With no close phase, the new workspace outlives the Shell: one folder more than before.
    QCOMPARE(after.size(), before.size() + 1);
    QString left;
    // After the size check above, exactly one folder in after is missing from before, and this
    // loop keeps its name.
    for (const QString& w : after) {
        if (!before.contains(w))
            left = w;
    }
    const QDir workspace(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/kavquill/") + left);
    // QDir::Hidden lets hidden files show too, so the comparison fails on any file besides
    // storage.kvq.
    QCOMPARE(workspace.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("storage.kvq")});
    QCOMPARE(boxes.texts().size(), 1); // shown once
}

// A Style value that is not a number is reported once, yet no terminate is asked for.
void ShellStartTest::settingThatIsNotANumberIsReportedAndTheShellRunsOn()
{
    test::EditionCopy edition(QStringLiteral("minimal"));
    edition.write(QStringLiteral("settings.ini"),
                  QStringLiteral("[Ebook]\r\nStyle=один\r\n[Info]\r\nProektName=Книга\r\n"));
    test::BookFixture book(edition.path());
    test::MessageBoxCatcher boxes;
    Shell shell(m_app, book.path());
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().contains(QStringLiteral("один")), qPrintable(boxes.texts().first()));
    QVERIFY(!m_app.terminateRequested());
    // The rest of the create phase was skipped: the advert lines keep their design texts.
    QCOMPARE(shell.mainWindow().findChild<QLabel*>(QStringLiteral("rebr1"))->text(), QStringLiteral("rebr1"));
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell.mainWindow()));
    shell.mainWindow().close();
}

// The sample edition runs to its start page and is closed; its workspace must go at that close.
void ShellStartTest::closingTheBookRemovesItsWorkspace()
{
    test::BookFixture book(QStringLiteral("sample"));
    const QStringList before = workspaces();
    {
        Shell shell(m_app, book.path());
        // Earlier runs of this program that ended without their close phase lose theirs at this start.
        QStringList made = workspaces();
        // Only folders that were not there before count; folders that vanished at this start do
        // not affect the count.
        made.removeIf([&before](const QString& folder) { return before.contains(folder); });
        QCOMPARE(made.size(), 1);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell.mainWindow()));
        // Waiting for the bookmark to reach P1 makes sure the start page is in before the window
        // closes.
        QTRY_COMPARE_WITH_TIMEOUT(shell.reading().bookmarkPage(), QStringLiteral("P1"), 20000);
        shell.mainWindow().close();
        // Checked while the Shell still exists, so the folder goes at the window's close and not
        // at the Shell's destruction.
        QVERIFY(!workspaces().contains(made.first()));
    }
}

void ShellStartTest::minimalEditionParksTheFeatureButtons()
{
    test::BookFixture book(QStringLiteral("minimal"));
    Shell shell(m_app, book.path());
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell.mainWindow()));
    const std::tuple<const char*, int, bool> expected[] = {
        {"authorbut", 45, true},  {"mult", 1132, false},     {"memobut", 101, true},
        {"wordbut", 2107, false}, {"excelbut", 3082, false}, {"webbut", 157, true}};
    for (const auto& [name, top, enabled] : expected) {
        auto* button = shell.mainWindow().findChild<QToolButton*>(QString::fromLatin1(name));
        QCOMPARE(button->y(), top);
        QCOMPARE(button->isEnabled(), enabled);
    }
    // Two toggles bring the panel back to where it was and lay the buttons out again; a parked
    // button must keep its top and stay disabled.
    shell.mainWindow().toggleLeftPanel();
    shell.mainWindow().toggleLeftPanel();
    QCOMPARE(shell.mainWindow().findChild<QToolButton*>(QStringLiteral("wordbut"))->y(), 2107);
    QVERIFY(!shell.mainWindow().findChild<QToolButton*>(QStringLiteral("wordbut"))->isEnabled());
    shell.mainWindow().close();
}

int main(int argc, char** argv)
{
    test::ShellTestApplication shell(argc, argv);
    ShellStartTest test(shell.app());
    return QTest::qExec(&test, argc, argv);
}

#include "ShellStartTest.moc"
