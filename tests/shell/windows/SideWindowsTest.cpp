// The notes window, the author window and the reader-name dialog with real widgets: their fade and
// move surfaces, the notes file behind the notes window, the author's photo and links (handed to
// desktop handlers registered here), and saving a name.

#include "core/notes/NotesFile.h"
#include "core/notes/NotesRecovery.h"
#include "core/platform/ErrorReporter.h"
#include "core/platform/JpegDecoder.h"
#include "core/state/Edition.h"
#include "core/state/ReadingState.h"
#include "core/state/StoredChoices.h"
#include "shell/platform/DesktopServices.h"
#include "shell/platform/PlainTextPrinter.h"
#include "shell/windows/AuthorWindow.h"
#include "shell/windows/NotesWindow.h"
#include "shell/windows/ReaderNameDialog.h"
#include "shell/windows/WindowGroup.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/ReadOnlyFile.h"
#include "support/RecordingReporter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

using namespace kvq;

namespace {

using kvq::test::RecordingReporter;

// Opens the file write-only and truncates it, so an older, longer content never leaves a tail
// behind. The QVERIFY2 sits in a void helper, so on failure it records the failure and returns
// from this helper only; the calling test goes on and fails at its own next check.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    // The QFile closes the file when it goes out of scope at the end of the helper, so the bytes
    // are on disk before the caller reads or uses the path.
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// Writes a lossy JPEG of one colour with a black mark in the top-left corner. Because the saved
// pixels may differ a little from `colour`, the tests compare what is shown against the decoded
// file, never against the colour itself.
void writeJpeg(const QString& path, QSize size, QColor colour)
{
    // RGB32 has no alpha channel, so nothing transparent goes into the JPEG.
    QImage image(size, QImage::Format_RGB32);
    // The mark is clipped to the picture: a 120×80 picture gets a 40×40 mark, and a 30×20 picture
    // would be black all over.
    image.fill(colour);
    // A mark in the top left corner, so that what is shown there can be told from the rest.
    for (int y = 0; y < std::min(size.height(), 40); ++y)
        for (int x = 0; x < std::min(size.width(), 40); ++x)
            image.setPixelColor(x, y, Qt::black);
    // Quality 95 on a scale of 0 to 100. As in writeBytes, a failed save fails the test but only
    // returns from this helper.
    QVERIFY(image.save(path, "JPG", 95));
}

// The opacity the X server holds for a window, as a compositing desktop reads it: the value of
// _NET_WM_WINDOW_OPACITY, where 0xFFFFFFFF and no property at all both mean opaque. Read over a
// connection of its own, because a question asked over the shell's connection would first send
// what that connection still holds back, and so hide a change the shell never sent. 0 when the
// server cannot be asked.
quint32 serverOpacity(WId window)
{
    // A null display name makes xcb use the DISPLAY environment variable, so this is the same
    // server the widgets are shown on.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // The connection object must be freed with xcb_disconnect even when it reports an error, so
    // that is done before returning 0.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return 0;
    }
    // Passing 0 as only_if_exists makes the server create the atom when it does not yet exist, so
    // the reply carries an atom even on a server where no window has used the name.
    const char name[] = "_NET_WM_WINDOW_OPACITY";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    // Stays 0, meaning that the server could not be asked, when either reply is missing or the
    // property has any shape other than the two cases below.
    quint32 opacity = 0;
    if (atom) {
        // Reads without deleting (0), asks for type CARDINAL, and asks for offset 0 with a length
        // of 1 in 32-bit units, so at most one value comes back.
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, xcb_window_t(window), atom->atom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        if (property) {
            // No property at all counts as opaque, the same as the full value 0xFFFFFFFF, which is
            // what the test's check expects.
            if (property->type == XCB_NONE)
                opacity = 0xFFFFFFFFu;
            else if (property->format == 32 && xcb_get_property_value_length(property) == 4)
                opacity = *static_cast<const quint32*>(xcb_get_property_value(property));
            // xcb replies are allocated with malloc, so they are released with free and not with
            // delete.
            free(property);
        }
        free(atom);
    }
    xcb_disconnect(connection);
    return opacity;
}

// Answers the questions the shell asks while it lives, in the order given, by clicking the button
// with the answer's text; it keeps the questions. A question beyond the answers gets "Нет".
class QuestionAnswerer {
public:
    // Polls every 20 ms instead of waiting for a signal. A message box run with exec() has its own
    // event loop, and the timer still fires inside that loop, so a question can be answered while
    // the shell is blocked on it. The timer is the last member, so it is destroyed first and
    // cannot fire into members that are already gone.
    explicit QuestionAnswerer(QStringList answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answerVisibleBoxes(); });
        m_timer.start();
    }
    const QStringList& questions() const { return m_questions; }

private:
    // Takes at most one visible box per tick, since both branches return after the first one.
    // Several boxes are answered over several ticks, each in the order given.
    void answerVisibleBoxes()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            // Records the question before answering it, so the test sees it even when no button
            // matches.
            m_questions.append(box->text());
            // The answers are used up in order; once the list is empty every further question gets
            // "Нет".
            const QString answer = m_answers.isEmpty() ? QStringLiteral("Нет") : m_answers.takeFirst();
            for (QAbstractButton* button : box->buttons()) {
                // The match is exact, so a button caption with a mnemonic "&" or extra text is not
                // found, and the box is rejected instead.
                if (button->text() == answer) {
                    button->click();
                    return;
                }
            }
            // The answer that was taken is used up here even though no button had its text.
            box->reject(); // no such button: the test sees the question and the window's state
            return;
        }
    }

    QStringList m_answers;
    QStringList m_questions;
    QTimer m_timer;
};

// Finds a child by object name at any depth. A missing name stops the whole run with qFatal
// instead of failing one test, so renaming a control in a window stops every later test as well.
template <typename T> T* control(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

} // namespace

// Each slot is a test. Qt Test calls init() before and cleanup() after every one of them, and each
// row of a _data table also counts as a separate run.
class SideWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fadeReachesOpaqueIn17TicksAndStartsAgainOnEachShow_data();
    void fadeReachesOpaqueIn17TicksAndStartsAgainOnEachShow();
    void fadeEndsOpaqueOnScreen_data();
    void fadeEndsOpaqueOnScreen();
    void pressOnAMoveSurfaceMovesTheWindow_data();
    void pressOnAMoveSurfaceMovesTheWindow();
    void moveFollowsTheMouseUntilRelease();
    void openedWindowIsDrawnBeforeItsOwnerDrawsAgain();

    void notesStepFillsTheMemo();
    void closeButtonSavesEachLineWithCrLfAndCloses();
    void failedSaveKeepsTheFileTheLinesAndTheWindow();
    void closingOtherwiseWritesNothingAndKeepsTheEdits();
    void notesCanAlwaysBeLeft_data();
    void notesCanAlwaysBeLeft();
    void unsavedLinesAreKeptWhenTheRunEnds_data();
    void unsavedLinesAreKeptWhenTheRunEnds();
    void copyOfUnsavedLinesIsOfferedBack_data();
    void copyOfUnsavedLinesIsOfferedBack();
    void addLineGoesAfterTheLastLine_data();
    void addLineGoesAfterTheLastLine();
    void memoLooksAsDesigned();

    void authorWindowShowsTheEditionsValues();
    void photoIsCutAt200x200FromTheTopLeft();
    void smallPhotoSitsInTheTopLeftCorner();
    void photoIsReadAgainOnEveryShowing();
    void photoOffLeavesTheAreaEmpty();
    void missingPhotoIsReportedAndTheWindowStillOpens();
    void linksGoToTheDesktopsHandlers_data();
    void linksGoToTheDesktopsHandlers();
    void linkColoursFollowTheMouse();

    void nameDialogShowsTheCurrentName();
    void savingStoresTheTextAsTypedAndRestarts_data();
    void savingStoresTheTextAsTypedAndRestarts();
    void crossAndEnterDoNotSave_data();
    void crossAndEnterDoNotSave();
    void nameThatCannotBeStoredIsReportedAndNothingChanges();

private:
    // Reads the reader's name through a new QSettings on the store file; it is an empty string
    // when the key is absent, so absence is checked with contains() where that difference matters.
    QString storedName() const
    {
        return QSettings(m_storeFile, QSettings::IniFormat).value("Name/Value").toString();
    }
    // Everything the recorder script has appended since init() removed the file, with one
    // handed-over argument on each line.
    QString recorded() const { return QString::fromUtf8(test::readFile(m_recordFile)); }

    // Holds the per-test store files, notes, workspaces, the recorder script and its record file,
    // and removes them all when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_storeFile;
    QString m_recordFile;
    // Collects every text the windows report. It is cleared in init(), so the counts checked in a
    // test belong to that test alone.
    RecordingReporter m_reporter;
    platform::PlainTextPrinter m_printer;
    DesktopServices m_desktop;
    std::unique_ptr<QSettings> m_store;
    std::unique_ptr<StoredChoices> m_storedChoices;
    Edition m_edition;
    std::unique_ptr<ReadingState> m_reading;
    // Counts the calls to the restart callback given to the name dialog, and is reset in init().
    int m_restarts = 0;
    // The three windows are built anew in init() from the members above and destroyed in
    // cleanup(), so fades, timers and edits never carry over from one test to the next.
    std::unique_ptr<NotesWindow> m_memo;
    std::unique_ptr<AuthorWindow> m_author;
    std::unique_ptr<ReaderNameDialog> m_name;
};

// A desktop handler for web and mail addresses that writes down what it was given, registered as
// the default in this test's own XDG folders.
void SideWindowsTest::initTestCase()
{
    // The recorder script, its record file and the rest all live under this temporary folder.
    QVERIFY(m_dir.isValid());
    // The handler registered below is written into the XDG folders taken from the environment. The
    // test refuses to run without both, so it never writes into a real user's folders.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY2(!dataHome.isEmpty() && !configHome.isEmpty(), "run under tests/run-isolated");
    m_recordFile = m_dir.filePath("handed-over.txt");

    const QString recorder = m_dir.filePath("recorder.sh");
    // The script appends each argument it is given on a line of its own using printf '%s\n'. The
    // record file's path is written into the script, between single quotes.
    writeBytes(recorder, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + m_recordFile.toUtf8() + "'\n");
    // Only the owner may read, write and run the script, and the desktop entry's Exec line runs it
    // directly.
    QFile(recorder).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(dataHome + "/applications");
    // In the Exec line, %u passes one URL as the argument. MimeType makes the recorder a candidate
    // handler for http, https and mailto links.
    writeBytes(dataHome + "/applications/kvq-recorder.desktop",
               "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.toUtf8() +
                   " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n");
    QDir().mkpath(configHome);
    // mimeapps.list in the config folder makes the recorder the default for the three schemes, so
    // opening the author's site or mail address runs the script instead of a browser or mail
    // program.
    writeBytes(configHome + "/mimeapps.list", "[Default Applications]\n"
                                              "x-scheme-handler/http=kvq-recorder.desktop\n"
                                              "x-scheme-handler/https=kvq-recorder.desktop\n"
                                              "x-scheme-handler/mailto=kvq-recorder.desktop\n");
}

void SideWindowsTest::init()
{
    // Each test function gets its own store file, removed first. All rows of a data-driven test
    // share the same name, so the removal is what clears what the previous row stored.
    m_storeFile = m_dir.filePath(QStringLiteral("Kavquill-%1.conf").arg(QTest::currentTestFunction()));
    QFile::remove(m_storeFile);
    // Removing the record file means recorded() shows only what this test handed over.
    QFile::remove(m_recordFile);
    m_store = std::make_unique<QSettings>(m_storeFile, QSettings::IniFormat);
    m_storedChoices = std::make_unique<StoredChoices>(*m_store);
    m_edition = Edition{};
    // "Анна" is the name that crossAndEnterDoNotSave and
    // nameThatCannotBeStoredIsReportedAndNothingChanges expect to find unchanged afterwards.
    m_reading = std::make_unique<ReadingState>();
    m_reading->setReaderName(QStringLiteral("Анна"));
    m_edition.settings.authorName = QStringLiteral("Ирина Лесникова");
    // The site carries a query string and a fragment; linksGoToTheDesktopsHandlers expects both to
    // reach the handler unchanged.
    m_edition.settings.site = QStringLiteral("https://chaynaya-knizhka.example/o-nas?a=1&b=2#kontakty");
    m_edition.settings.email = QStringLiteral("avtor@chaynaya-knizhka.example");
    m_edition.settings.phone = QStringLiteral("+7 (495) 000-00-00");
    // The author photo is taken from author.jpg in this workspace, so each test function gets a
    // new, empty folder of its own.
    m_edition.workspace = m_dir.filePath(QStringLiteral("workspace-%1").arg(QTest::currentTestFunction()));
    QDir().mkpath(m_edition.workspace);
    m_reporter.texts.clear();
    m_restarts = 0;
    // The windows are built only after the edition and the reader's name are filled in.
    // authorWindowShowsTheEditionsValues changes m_edition after this point and still expects the
    // new value on the next showing.
    m_memo = std::make_unique<NotesWindow>(NotesWindow::Dependencies{m_reporter, m_printer});
    m_author = std::make_unique<AuthorWindow>(AuthorWindow::Dependencies{m_edition, m_desktop, m_reporter});
    // The restart callback only counts its calls, so the tests can check whether saving asked for
    // a restart and how often.
    m_name = std::make_unique<ReaderNameDialog>(
        ReaderNameDialog::Dependencies{*m_storedChoices, *m_reading, m_reporter, [this] { ++m_restarts; }});
}

void SideWindowsTest::cleanup()
{
    // Destroying the windows here means no fade timer or recovery-copy timer from one test keeps
    // running into the next.
    m_memo.reset();
    m_author.reset();
    m_name.reset();
}

// --- shared behaviour ---------------------------------------------------------------------------

void SideWindowsTest::fadeReachesOpaqueIn17TicksAndStartsAgainOnEachShow_data()
{
    // The row value is an index into the windows array in the test: 0 is the notes, 1 the author
    // window, 2 the name dialog.
    QTest::addColumn<int>("window");
    QTest::newRow("notes") << 0;
    QTest::newRow("author") << 1;
    QTest::newRow("name") << 2;
}

void SideWindowsTest::fadeReachesOpaqueIn17TicksAndStartsAgainOnEachShow()
{
    QFETCH(int, window);
    // All three windows convert to ToolWindow, so the fade and move checks run the same way on
    // each of them.
    ToolWindow* const windows[] = {m_memo.get(), m_author.get(), m_name.get()};
    ToolWindow* w = windows[window];
    // A window that has never been shown reports full opacity (255), not 0.
    QCOMPARE(w->opacity(), 255); // as created

    for (int showing = 0; showing < 2; ++showing) {
        // Each show() starts the fade again from 0, which the second pass of the loop proves.
        w->show(); // no event is taken here, so only the ticks below move the fade
        QCOMPARE(w->opacity(), 0);
        // Worked numbers: 16 ticks reach 240, so each tick adds 15, and 16 × 15 = 240.
        for (int tick = 1; tick <= 16; ++tick)
            w->advanceFade();
        QCOMPARE(w->opacity(), 240);
        // The seventeenth tick reaches 255, and one more tick stays at 255 without going past it.
        w->advanceFade();
        QCOMPARE(w->opacity(), 255);
        w->advanceFade();
        QCOMPARE(w->opacity(), 255);
        w->hide();
    }
    // And the window's own timer carries a new showing up to opaque.
    w->show();
    QCOMPARE(w->opacity(), 0);
    QTRY_COMPARE(w->opacity(), 255);
    QCOMPARE(w->windowOpacity(), 1.0);
}

void SideWindowsTest::fadeEndsOpaqueOnScreen_data()
{
    QTest::addColumn<int>("window");
    QTest::newRow("notes") << 0;
    QTest::newRow("author") << 1;
    QTest::newRow("name") << 2;
}

// The window system, not only the window's own value, must end each fade at opaque, with nothing
// (no mouse, no other window) happening on the screen after the last step.
void SideWindowsTest::fadeEndsOpaqueOnScreen()
{
    QFETCH(int, window);
    ToolWindow* const windows[] = {m_memo.get(), m_author.get(), m_name.get()};
    ToolWindow* w = windows[window];
    // Three showings in a row, so a fade that only reaches opaque on screen the first time is
    // caught as well.
    for (int showing = 1; showing <= 3; ++showing) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_COMPARE_WITH_TIMEOUT(w->opacity(), 255, 5000);
        // Read over the test's own X connection (see serverOpacity). 0xFFFFFFFF is also what a
        // missing property gives, and 0 (no server) can never match, so the test fails rather than
        // passes without a server.
        QTRY_COMPARE_WITH_TIMEOUT(serverOpacity(w->winId()), 0xFFFFFFFFu, 3000);
        w->hide();
    }
}

// The owner holds the page view, so each of its drawings is composed through OpenGL: what it has
// to draw when the reader opens a window waits until that window has been drawn. A window hidden
// before it was drawn, or one never drawn, lets the owner draw again.
void SideWindowsTest::openedWindowIsDrawnBeforeItsOwnerDrawsAgain()
{
    // A plain widget stands in as the owner; WindowGroup puts the author window under it.
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    WindowGroup group(owner, {m_author.get()});
    QStringList painted;
    // An event filter that writes its name into the shared list on every paint event. It returns
    // false, so the painting itself still goes ahead.
    struct PaintLog : QObject {
        PaintLog(QStringList& into, QString as) : log(into), name(std::move(as)) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                log << name;
            return false;
        }
        QStringList& log;
        QString name;
    } ownerLog(painted, QStringLiteral("owner")), windowLog(painted, QStringLiteral("window"));
    owner.installEventFilter(&ownerLog);
    m_author->installEventFilter(&windowLog);

    // The owner's update is pending before the window opens, so nothing but the ordering rule can
    // delay the owner's paint.
    owner.update(); // what the owner has to draw as the window opens
    m_author->present();
    QTRY_VERIFY2(painted.contains(QStringLiteral("owner")), qPrintable(painted.join(u',')));
    // The first paint recorded must be the window's, even though the owner's update was asked for
    // first.
    QCOMPARE(painted.first(), QStringLiteral("window"));

    // Case two: the window is hidden again straight after present(). The wait only passes if the
    // owner is not held back forever by a window that never got drawn.
    m_author->hide();
    painted.clear();
    owner.update();
    m_author->present();
    m_author->hide(); // before the window system had it on the screen
    QTRY_VERIFY(painted.contains(QStringLiteral("owner")));

    // Shown again while it is up, the window is not drawn anew: the owner does not wait for it.
    m_author->present();
    QTRY_VERIFY(painted.contains(QStringLiteral("window")));
    painted.clear();
    owner.update();
    m_author->present();
    QTRY_VERIFY(painted.contains(QStringLiteral("owner")));
    // Shown again while it is up, the window got no new paint, and the owner painted without
    // waiting for it.
    QVERIFY(!painted.contains(QStringLiteral("window")));
    m_author->hide();
}

void SideWindowsTest::pressOnAMoveSurfaceMovesTheWindow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("surface");
    // The sentinel (-1,-1) is replaced in the test by the centre of the control's rect.
    QTest::addColumn<QPoint>("at"); // inside the control; (-1,-1): its middle
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("moves");

    const QPoint middle(-1, -1);
    QTest::newRow("notes title strip") << 0 << "toppanel" << QPoint(300, 20) << Qt::LeftButton << true;
    QTest::newRow("notes title") << 0 << "proektname" << middle << Qt::LeftButton << true;
    // The right button (here) and the middle button (on the telephone label) start a move as well,
    // so moving is not bound to the left button.
    QTest::newRow("notes title, right button") << 0 << "proektname" << middle << Qt::RightButton << true;
    // qt_scrollarea_viewport is the name Qt gives a scroll area's viewport, the part of the memo
    // that is typed into, and it must not start a move.
    QTest::newRow("notes memo") << 0 << "qt_scrollarea_viewport" << middle << Qt::LeftButton << false;
    QTest::newRow("notes print button") << 0 << "printbut" << middle << Qt::LeftButton << false;
    QTest::newRow("author panel") << 1 << "Panel1" << QPoint(300, 10) << Qt::LeftButton << true;
    QTest::newRow("author green strip") << 1 << "Panel2" << middle << Qt::RightButton << true;
    QTest::newRow("author photo") << 1 << "Image1" << middle << Qt::LeftButton << true;
    QTest::newRow("author caption") << 1 << "Label2" << middle << Qt::LeftButton << true;
    QTest::newRow("author name") << 1 << "authorlabel" << middle << Qt::LeftButton << true;
    QTest::newRow("author telephone") << 1 << "tellabel" << middle << Qt::MiddleButton << true;
    // The two link labels and the buttons react to clicks themselves, so a press on them must not
    // start a move.
    QTest::newRow("author site link") << 1 << "saitlabel" << middle << Qt::LeftButton << false;
    QTest::newRow("author mail link") << 1 << "emlabel" << middle << Qt::LeftButton << false;
    QTest::newRow("author close") << 1 << "SpeedButton1" << middle << Qt::LeftButton << false;
    QTest::newRow("name panel") << 2 << "Panel1" << QPoint(200, 130) << Qt::LeftButton << true;
    QTest::newRow("name top panel") << 2 << "Panel2" << QPoint(100, 20) << Qt::LeftButton << true;
    QTest::newRow("name label") << 2 << "Label1" << middle << Qt::LeftButton << false;
    QTest::newRow("name edit box") << 2 << "Edit1" << middle << Qt::LeftButton << false;
    QTest::newRow("name save") << 2 << "SpeedButton2" << middle << Qt::LeftButton << false;
}

void SideWindowsTest::pressOnAMoveSurfaceMovesTheWindow()
{
    QFETCH(int, window);
    QFETCH(QString, surface);
    QFETCH(QPoint, at);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, moves);
    ToolWindow* const windows[] = {m_memo.get(), m_author.get(), m_name.get()};
    ToolWindow* w = windows[window];
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* target = w->findChild<QWidget*>(surface);
    QVERIFY2(target, qPrintable(surface));
    // Fills in the middle of the control for the rows that gave the sentinel.
    if (at == QPoint(-1, -1))
        at = target->rect().center();
    // A point given in a row, such as (300, 20) on the title strip, must lie inside the control,
    // or the press would test some other widget.
    QVERIFY(target->rect().contains(at));

    QSignalSpy moved(w, &ToolWindow::moveStarted);
    QTest::mousePress(target, button, {}, at);
    // A button only counts a click when the release is inside it, so releasing at (-3,-3) keeps
    // the print, close and save buttons from acting, and only moveStarted is counted.
    QTest::mouseRelease(target, button, {}, {-3, -3}); // off the control: no button is clicked
    QCOMPARE(moved.size(), moves ? 1 : 0);
}

void SideWindowsTest::moveFollowsTheMouseUntilRelease()
{
    m_memo->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_memo.get()));
    // The title strip of the notes window is one of its move surfaces (see the rows above).
    auto* strip = control<QWidget>(m_memo.get(), "toppanel");
    const QPoint start = m_memo->pos();
    // Worked numbers: the press at (300, 20) and the move to (340, 50), both in the strip's own
    // coordinates, make a step of (40, 30), which the window's position must follow exactly.
    QTest::mousePress(strip, Qt::LeftButton, {}, {300, 20});
    // Without a window manager here the window follows the mouse itself.
    QMouseEvent drag(QEvent::MouseMove, QPointF(300, 20), strip->mapToGlobal(QPointF(340, 50)), Qt::NoButton,
                     Qt::LeftButton, {});
    // Sent straight to the strip with the left button still held, without going through the window
    // system.
    QApplication::sendEvent(strip, &drag);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, {340, 50});
    QCOMPARE(m_memo->pos(), start + QPoint(40, 30));
    // After the release the mouse moves freely again.
    QMouseEvent after(QEvent::MouseMove, QPointF(10, 10), strip->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                      Qt::NoButton, {});
    QApplication::sendEvent(strip, &after);
    QCOMPARE(m_memo->pos(), start + QPoint(40, 30));
}

// --- notes --------------------------------------------------------------------------------------

void SideWindowsTest::notesStepFillsTheMemo()
{
    // Three lines ending in CRLF, the middle one empty.
    const QString notes = m_dir.filePath("notes-step.txt");
    writeBytes(notes, "первая\r\n\r\nтретья\r\n");
    // A stored path for edition "ed-1" takes precedence over the default path given to
    // settleNotes, which does not exist.
    m_store->setValue("ed-1/Memofile", notes);
    m_memo->settleNotes(*m_storedChoices, "ed-1", m_dir.filePath("ed-1.txt"));

    QCOMPARE(m_memo->notesPath(), notes);
    // The final CRLF ends the third line and does not add an empty fourth one, while the empty
    // middle line is kept.
    QCOMPARE(m_memo->lines(), QStringList({"первая", "", "третья"}));
    // The memo shows the lines joined with "\n" and no trailing newline.
    QCOMPARE(control<QPlainTextEdit>(m_memo.get(), "Memo1")->toPlainText(), QString("первая\n\nтретья"));
}

void SideWindowsTest::closeButtonSavesEachLineWithCrLfAndCloses()
{
    const QString defaultPath = m_dir.filePath("ed-save.txt");
    // With no stored path and no file at the default path, the notes start empty and use the
    // default path.
    m_memo->settleNotes(*m_storedChoices, "ed-save", defaultPath); // a first run: empty notes
    QCOMPARE(m_memo->notesPath(), defaultPath);
    QVERIFY(m_memo->lines().isEmpty());

    m_memo->show();
    auto* memo = control<QPlainTextEdit>(m_memo.get(), "Memo1");
    memo->setFocus();
    // insertPlainText is used for Cyrillic text; the two Returns below come from real key presses
    // and make one empty line between the two inserted texts.
    memo->insertPlainText(QStringLiteral("Чай с мятой")); // typed (the test keyboard knows only Latin-1)
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClick(memo, Qt::Key_Return);
    memo->insertPlainText(QStringLiteral("купить"));
    QTest::mouseClick(control<QToolButton>(m_memo.get(), "closebut"), Qt::LeftButton);

    // Every line ends in CRLF, the last one too: three lines give "…\r\n\r\n…\r\n".
    QCOMPARE(test::readFile(defaultPath), QByteArray("Чай с мятой\r\n\r\nкупить\r\n"));
    QVERIFY(!m_memo->isVisible());
    // A successful save reports nothing.
    QVERIFY(m_reporter.texts.isEmpty());
}

void SideWindowsTest::failedSaveKeepsTheFileTheLinesAndTheWindow()
{
    const QString notes = m_dir.filePath("notes-full-disk.txt");
    const QByteArray before = "старая заметка\r\n";
    writeBytes(notes, before);
    m_store->setValue("ed-full/Memofile", notes);
    m_memo->settleNotes(*m_storedChoices, "ed-full", m_dir.filePath("ed-full.txt"));
    // 3000 copies of a line more than 40 characters long: at least 120000 bytes in any encoding,
    // far beyond the 2048 bytes allowed below.
    const QStringList many(3000, QStringLiteral("длинная строка заметок, больше, чем поместится"));
    // addLine splits the added text at "\n", so this adds 3000 lines and not one.
    m_memo->addLine(many.join(u'\n'));
    // A snapshot of the lines, taken after the addition, to compare against once the save has
    // failed and again once it has succeeded.
    const QStringList lines = m_memo->lines();
    m_memo->show();

    auto* closeButton = control<QToolButton>(m_memo.get(), "closebut");
    {
        QuestionAnswerer answerer({QStringLiteral("Нет")});
        test::FileSizeLimit disk(2048);
        QVERIFY(disk.active());
        QTest::mouseClick(closeButton, Qt::LeftButton);
        // The failed save asks exactly once whether to close without saving, and "Нет" keeps the
        // window open.
        QCOMPARE(answerer.questions(), QStringList{QStringLiteral("Закрыть заметки без сохранения?")});
    }

    // Exactly one report, and it names the notes file.
    QCOMPARE(m_reporter.texts.size(), 1);
    QVERIFY2(m_reporter.texts.first().contains(notes), qPrintable(m_reporter.texts.first()));
    QVERIFY(m_memo->isVisible());
    QCOMPARE(m_memo->lines(), lines);
    // The old bytes are still in the file: the failed save did not leave it cut short or emptied.
    QCOMPARE(test::readFile(notes), before);

    // With room on the disk again the same button saves.
    QTest::mouseClick(closeButton, Qt::LeftButton);
    QVERIFY(!m_memo->isVisible());
    // Read back from disk, the file holds the same lines as the window did.
    QCOMPARE(NotesFile::load(notes), lines);
}

void SideWindowsTest::closingOtherwiseWritesNothingAndKeepsTheEdits()
{
    const QString notes = m_dir.filePath("notes-kept.txt");
    writeBytes(notes, "одна\r\n");
    m_store->setValue("ed-kept/Memofile", notes);
    m_memo->settleNotes(*m_storedChoices, "ed-kept", m_dir.filePath("ed-kept.txt"));

    m_memo->show();
    m_memo->addLine(QStringLiteral("другая"));
    // close() from outside, unlike the close button, does not save: the file still holds only
    // "одна".
    m_memo->close(); // as the window system would close it
    QCOMPARE(test::readFile(notes), QByteArray("одна\r\n"));

    m_memo->show();
    // The edit made before the close is still in the window when it is shown again.
    QCOMPARE(m_memo->lines(), QStringList({"одна", "другая"}));
}

void SideWindowsTest::unsavedLinesAreKeptWhenTheRunEnds_data()
{
    // A folder of the same name takes the place of the notes file, so the file cannot be replaced.
    QTest::addColumn<bool>("fileRefuses"); // the notes file cannot be replaced (a folder stands there)
    QTest::addColumn<bool>("waitForCopy"); // the typing stops long enough for a copy
    QTest::newRow("saved to the notes file") << false << false;
    QTest::newRow("saved after a copy was kept") << false << true;
    QTest::newRow("notes file refuses: kept in the copy") << true << false;
}

// Ended without its reader, the book keeps what the open notes hold: saved as the close button saves,
// else in the copy beside the notes file. A copy follows the typing by a few seconds all along.
void SideWindowsTest::unsavedLinesAreKeptWhenTheRunEnds()
{
    QFETCH(bool, fileRefuses);
    QFETCH(bool, waitForCopy);
    const QString notes = m_dir.filePath("notes-end.txt");
    // The copy's path is derived from the notes path. It is removed first so that an earlier row's
    // copy cannot satisfy the checks below.
    const QString copy = NotesRecovery::pathFor(notes);
    QFile::remove(copy);
    writeBytes(notes, "одна\r\n");
    m_store->setValue("ed-end/Memofile", notes);
    m_memo->settleNotes(*m_storedChoices, "ed-end", m_dir.filePath("ed-end.txt"));
    m_memo->show();
    m_memo->addLine(QStringLiteral("набрана перед концом"));
    const QStringList typed{QStringLiteral("одна"), QStringLiteral("набрана перед концом")};
    // The copy appears by itself some time after typing. The wait allows four times that delay.
    if (waitForCopy)
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo::exists(copy), true, 4 * NotesWindow::RecoveryCopyDelayMs);
    if (fileRefuses) {
        // The notes file is swapped for a folder only after the typing, so settleNotes had a real
        // file to read.
        QVERIFY(QFile::remove(notes));
        QVERIFY(QDir().mkdir(notes));
    }

    // This call does what the end of a run does; it neither closes the window nor reports
    // anything.
    m_memo->keepUnsavedLines();
    if (fileRefuses) {
        QVERIFY(QFileInfo(notes).isDir());
        QCOMPARE(NotesFile::load(copy), typed);
        // Removing the folder lets the next row write notes-end.txt again, since every row uses
        // the same path.
        QVERIFY(QDir().rmdir(notes));
    } else {
        QCOMPARE(NotesFile::load(notes), typed);
        // After a successful save the copy is gone, so the next start has nothing to offer back.
        QVERIFY(!QFileInfo::exists(copy)); // nothing left to offer
    }
    QVERIFY(m_memo->isVisible());        // the run's end closes it, not this
    QVERIFY(m_reporter.texts.isEmpty()); // nobody is there to read a message
}

void SideWindowsTest::copyOfUnsavedLinesIsOfferedBack_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("shown");
    // "Да" takes the copy's lines; "Нет" keeps the file's single line.
    QTest::newRow("taken back") << QStringLiteral("Да") << QStringList{"одна", "из прошлого раза"};
    QTest::newRow("refused") << QStringLiteral("Нет") << QStringList{"одна"};
}

void SideWindowsTest::copyOfUnsavedLinesIsOfferedBack()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, shown);
    const QString notes = m_dir.filePath("notes-offered.txt");
    writeBytes(notes, "одна\r\n");
    // Leaves a copy beside the notes file, as an earlier run that ended with unsaved lines would
    // have.
    NotesRecovery::keep(notes, {QStringLiteral("одна"), QStringLiteral("из прошлого раза")});
    m_store->setValue("ed-offered/Memofile", notes);
    m_memo->settleNotes(*m_storedChoices, "ed-offered", m_dir.filePath("ed-offered.txt"));
    // settleNotes only reads the file; the offer to take the copy back comes when the window is
    // shown.
    QCOMPARE(m_memo->lines(), QStringList{"одна"}); // the file's lines until the reader says

    QuestionAnswerer answerer({answer});
    m_memo->show();
    // The question is answered by the answerer's timer, so the check waits for it. The text must
    // equal NotesWindow::RecoveredQuestion exactly.
    QTRY_COMPARE(answerer.questions(), QStringList{NotesWindow::RecoveredQuestion});
    QCOMPARE(m_memo->lines(), shown);
    // The copy is removed whatever the answer, so it is offered once only.
    QVERIFY(!QFileInfo::exists(NotesRecovery::pathFor(notes)));
    QCOMPARE(test::readFile(notes), QByteArray("одна\r\n")); // saving stays the reader's to do

    // Asked once: shown again, the window asks nothing.
    m_memo->hide();
    m_memo->show();
    QCoreApplication::processEvents();
    QCOMPARE(answerer.questions().size(), 1);
}

void SideWindowsTest::notesCanAlwaysBeLeft_data()
{
    QTest::addColumn<bool>("edited");      // a line the notes file lacks
    QTest::addColumn<bool>("saveFails");   // the notes' folder is read-only
    QTest::addColumn<QStringList>("keys"); // in order: "Escape" in the text box, "cross" the close button
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("questions"); // how often "Закрыть заметки без сохранения?" is asked
    QTest::addColumn<bool>("left");

    const QStringList escape{"Escape"}, cross{"cross"};
    const QStringList yes{"Да"}, no{"Нет"};
    // With nothing edited, Escape leaves at once and asks nothing.
    QTest::newRow("Escape, nothing to lose") << false << false << escape << QStringList{} << 0 << true;
    QTest::newRow("Escape with edits, yes") << true << false << escape << yes << 1 << true;
    QTest::newRow("Escape with edits, no") << true << false << escape << no << 1 << false;
    QTest::newRow("failed save, yes") << true << true << cross << yes << 1 << true;
    QTest::newRow("failed save, no") << true << true << cross << no << 1 << false;
    // With nothing edited, the close button still tries to save; the save fails and is reported
    // once, yet nothing is asked and the window is left.
    QTest::newRow("failed save, nothing to lose") << false << true << cross << QStringList{} << 0 << true;
    // Worked row: the close button fails to save and asks; "Нет" keeps the window; Escape asks
    // again and "Да" leaves. That gives two questions and one report, from the single close-button
    // click.
    QTest::newRow("failed save, no, then Escape, yes")
        << true << true << QStringList{"cross", "Escape"} << QStringList{"Нет", "Да"} << 2 << true;
    // Two close-button clicks give two failed saves, two reports and two questions; the second
    // answer, "Да", leaves.
    QTest::newRow("failed save twice, then yes")
        << true << true << QStringList{"cross", "cross"} << QStringList{"Нет", "Да"} << 2 << true;
}

// Opened modally as the main window opens it, the notes window must let the reader out whatever
// happened to the save; the edits stay in the window either way.
void SideWindowsTest::notesCanAlwaysBeLeft()
{
    QFETCH(bool, edited);
    QFETCH(bool, saveFails);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, answers);
    QFETCH(int, questions);
    QFETCH(bool, left);

    // A folder of its own for each row, named by the data tag, so one row's read-only folder
    // cannot affect another row.
    const QString folder = m_dir.filePath(QStringLiteral("notes-leave-%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    // A Cyrillic file name, which every report below must contain as it is.
    const QString notes = folder + "/заметки.txt";
    const QByteArray before = "старая заметка\r\n";
    writeBytes(notes, before);
    m_store->setValue("ed-leave/Memofile", notes);
    m_memo->settleNotes(*m_storedChoices, "ed-leave", m_dir.filePath("ed-leave.txt"));
    if (edited)
        m_memo->addLine(QStringLiteral("новая строка"));
    const QStringList lines = m_memo->lines();

    QuestionAnswerer answerer(answers);
    // The read-only guard exists only in the rows where saving fails, and it is reset as soon as
    // the modal showing ends.
    std::optional<test::ReadOnlyFile> readOnly;
    if (saveFails) {
        readOnly.emplace(folder);
        QVERIFY(readOnly->active());
    }
    bool stillShown = false;
    // Inside the modal showing: the keys, then, for a window that stayed, the test's own way out.
    QTimer::singleShot(0, m_memo.get(), [&] {
        auto* memo = control<QPlainTextEdit>(m_memo.get(), "Memo1");
        for (const QString& key : keys) {
            if (key == "Escape")
                QTest::keyClick(memo, Qt::Key_Escape);
            else
                QTest::mouseClick(control<QToolButton>(m_memo.get(), "closebut"), Qt::LeftButton);
        }
        stillShown = m_memo->isVisible();
        m_memo->hide();
    });
    m_memo->showModal();
    readOnly.reset();

    // QStringList(n, text) holds n copies of the text, so the question must have been asked
    // exactly n times and nothing else asked.
    QCOMPARE(answerer.questions(), QStringList(questions, QStringLiteral("Закрыть заметки без сохранения?")));
    QCOMPARE(!stillShown, left);
    // No row saves with success: the rows with the close button all have a read-only folder, and
    // Escape never saves, so the file keeps its old bytes.
    QCOMPARE(test::readFile(notes), before);
    QCOMPARE(m_memo->lines(), lines);
    // One report per close-button click when the folder is read-only, whatever was edited; for
    // example "failed save twice, then yes" expects 2. Escape never produces one.
    const qsizetype saves = saveFails ? keys.count("cross") : 0;
    QCOMPARE(m_reporter.texts.size(), saves);
    for (const QString& text : std::as_const(m_reporter.texts)) {
        // Each report names the notes file and gives "нет прав на запись" as its reason.
        QVERIFY2(text.contains(notes) && text.contains(QStringLiteral("нет прав на запись")),
                 qPrintable(text));
    }
}

void SideWindowsTest::addLineGoesAfterTheLastLine_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("to empty notes") << QStringList{} << "слово" << QStringList{"слово"};
    QTest::newRow("after a line") << QStringList{"a"} << "слово" << QStringList{"a", "слово"};
    // An empty addition still adds one empty line.
    QTest::newRow("empty selection") << QStringList{"a"} << "" << QStringList{"a", ""};
    QTest::newRow("empty selection to empty notes") << QStringList{} << "" << QStringList{""};
    QTest::newRow("after an empty last line") << QStringList{"a", ""} << "b" << QStringList{"a", "", "b"};
    // Text with "\n" in it becomes several lines.
    QTest::newRow("several lines") << QStringList{"a"} << "x\ny" << QStringList{"a", "x", "y"};
}

void SideWindowsTest::addLineGoesAfterTheLastLine()
{
    QFETCH(QStringList, before);
    QFETCH(QString, added);
    QFETCH(QStringList, after);
    const QString notes = m_dir.filePath("notes-add.txt");
    // The row "after an empty last line" depends on encode and load keeping the empty line at the
    // end when they go through the file.
    writeBytes(notes, NotesFile::encode(before));
    m_store->setValue("ed-add/Memofile", notes);
    m_memo->settleNotes(*m_storedChoices, "ed-add", m_dir.filePath("ed-add.txt"));
    QCOMPARE(m_memo->lines(), before);

    m_memo->addLine(added);
    QCOMPARE(m_memo->lines(), after);
}

void SideWindowsTest::memoLooksAsDesigned()
{
    auto* memo = control<QPlainTextEdit>(m_memo.get(), "Memo1");
    // Worked numbers: the client is 553 × 358; the memo fills its whole width and 358 − 35 = 323
    // of its height, leaving 35 pixels below it.
    QCOMPARE(m_memo->client()->size(), QSize(553, 358));
    QCOMPARE(memo->parentWidget(), control<QWidget>(m_memo.get(), "Panel1"));
    QCOMPARE(memo->geometry(), QRect(0, 0, 553, 358 - 35));
    QCOMPARE(memo->font().pixelSize(), 15);
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(control<QLabel>(m_memo.get(), "proektname")->text(), QStringLiteral("Заметки"));
    // Both buttons are 30 × 30 at y 3. Close ends at 520 + 30 = 550, 3 pixels inside the right
    // edge at 553; print ends at 513, 7 pixels to the left of close.
    QCOMPARE(control<QToolButton>(m_memo.get(), "printbut")->geometry(), QRect(483, 3, 30, 30));
    QCOMPARE(control<QToolButton>(m_memo.get(), "printbut")->toolTip(),
             QStringLiteral("Распечатать заметки"));
    QCOMPARE(control<QToolButton>(m_memo.get(), "closebut")->geometry(), QRect(520, 3, 30, 30));
    QCOMPARE(control<QToolButton>(m_memo.get(), "closebut")->toolTip(), QStringLiteral("Закрыть Заметки"));
    QVERIFY(!control<QToolButton>(m_memo.get(), "printbut")->icon().isNull());
}

// --- author window ------------------------------------------------------------------------------

void SideWindowsTest::authorWindowShowsTheEditionsValues()
{
    m_author->show();
    // Each pair is an object name and the text its label must show, four taken from the edition
    // and four fixed captions.
    const std::pair<const char*, QString> captions[] = {{"authorlabel", m_edition.settings.authorName},
                                                        {"saitlabel", m_edition.settings.site},
                                                        {"emlabel", m_edition.settings.email},
                                                        {"tellabel", m_edition.settings.phone},
                                                        {"Label2", "Автор издания:"},
                                                        {"Label3", "Сайт:"},
                                                        {"Label4", "E-mail:"},
                                                        {"Label5", "Телефон:"}};
    for (const auto& [name, text] : captions) {
        auto* label = control<QLabel>(m_author.get(), name);
        QCOMPARE(label->text(), text);
        // A label narrower than its size hint would cut its text short.
        QVERIFY2(label->width() >= label->sizeHint().width(), name); // sized to its text
    }

    // Every showing puts the values in again.
    m_author->hide();
    m_edition.settings.phone = QStringLiteral("8 800 000-00-00");
    m_author->show();
    QCOMPARE(control<QLabel>(m_author.get(), "tellabel")->text(), QStringLiteral("8 800 000-00-00"));
    QVERIFY(m_reporter.texts.isEmpty());
}

void SideWindowsTest::photoIsCutAt200x200FromTheTopLeft()
{
    // KVQ_EDITIONS_DIR is supplied by the build. The sample photo is copied into the workspace,
    // where the window reads author.jpg from.
    const QString sample = QStringLiteral(KVQ_EDITIONS_DIR "/sample/author.jpg");
    QVERIFY(QFile::copy(sample, m_edition.workspace + "/author.jpg"));
    const QImage photo = platform::loadJpegFile(sample);
    // The check only tests cropping if the sample is wider and taller than 200 pixels.
    QVERIFY(photo.width() > 200 && photo.height() > 200);
    m_edition.settings.hasPhoto = true;

    m_author->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_author.get()));
    auto* image = control<QLabel>(m_author.get(), "Image1");
    // The photo area is a fixed 200 × 200 at (352, 56).
    QCOMPARE(image->geometry(), QRect(352, 56, 200, 200));
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(200, 200));
    // Compared pixel by pixel with the top-left 200 × 200 of the decoded file, so a scaled or
    // centred photo fails.
    QCOMPARE(shown, photo.copy(0, 0, 200, 200).convertToFormat(QImage::Format_RGB32));
    QVERIFY(m_reporter.texts.isEmpty());
}

void SideWindowsTest::smallPhotoSitsInTheTopLeftCorner()
{
    const QString path = m_edition.workspace + "/author.jpg";
    // A 120 × 80 photo with a 40 × 40 black mark, smaller than the 200 × 200 area in both
    // directions.
    writeJpeg(path, {120, 80}, QColor(200, 40, 40));
    m_edition.settings.hasPhoto = true;

    m_author->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_author.get()));
    const QImage shown = control<QLabel>(m_author.get(), "Image1")->grab().toImage();
    const QImage photo = platform::loadJpegFile(path);
    // (5, 5) lies in the mark, (100, 60) in the photo outside the mark, and (150, 150) past the
    // photo's 120 × 80, where the white panel shows.
    QCOMPARE(shown.pixelColor(5, 5), photo.pixelColor(5, 5));       // the black mark, unscaled
    QCOMPARE(shown.pixelColor(100, 60), photo.pixelColor(100, 60)); // still the photo
    QCOMPARE(shown.pixelColor(150, 150), QColor(Qt::white));        // beyond it: the panel
}

void SideWindowsTest::photoIsReadAgainOnEveryShowing()
{
    const QString path = m_edition.workspace + "/author.jpg";
    m_edition.settings.hasPhoto = true;
    // The two photos have different sizes, 60 × 60 and then 90 × 70, so the pixmap's size tells
    // which file was read.
    writeJpeg(path, {60, 60}, Qt::blue);
    m_author->show();
    QCOMPARE(control<QLabel>(m_author.get(), "Image1")->pixmap().size(), QSize(60, 60));
    m_author->hide();

    writeJpeg(path, {90, 70}, Qt::green);
    m_author->show();
    QCOMPARE(control<QLabel>(m_author.get(), "Image1")->pixmap().size(), QSize(90, 70));
}

void SideWindowsTest::photoOffLeavesTheAreaEmpty()
{
    // The file exists but hasPhoto is false: nothing is shown and nothing is reported.
    writeJpeg(m_edition.workspace + "/author.jpg", {60, 60}, Qt::blue); // there, but not announced
    m_edition.settings.hasPhoto = false;
    m_author->show();
    QVERIFY(control<QLabel>(m_author.get(), "Image1")->pixmap().isNull());
    QVERIFY(m_reporter.texts.isEmpty());
}

void SideWindowsTest::missingPhotoIsReportedAndTheWindowStillOpens()
{
    // hasPhoto is true but the workspace holds no author.jpg.
    m_edition.settings.hasPhoto = true; // announced, but the package lacked it
    m_author->show();
    // One report naming author.jpg; the window still shows, with its text filled in and the photo
    // area empty.
    QCOMPARE(m_reporter.texts.size(), 1);
    QVERIFY2(m_reporter.texts.first().contains("author.jpg"), qPrintable(m_reporter.texts.first()));
    QVERIFY(m_author->isVisible());
    QCOMPARE(control<QLabel>(m_author.get(), "authorlabel")->text(), m_edition.settings.authorName);
    QVERIFY(control<QLabel>(m_author.get(), "Image1")->pixmap().isNull());

    // A damaged photo the same way.
    m_author->hide();
    // Unreadable bytes at the same path give a second report, and the window still opens.
    writeBytes(m_edition.workspace + "/author.jpg", "\xFF\xD8\xFF not a picture");
    m_author->show();
    QCOMPARE(m_reporter.texts.size(), 2);
    QVERIFY(m_author->isVisible());
}

void SideWindowsTest::linksGoToTheDesktopsHandlers_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");
    // The site goes over unchanged, query and fragment included; the mail address gets the mailto:
    // prefix.
    QTest::newRow("site") << "saitlabel"
                          << "https://chaynaya-knizhka.example/o-nas?a=1&b=2#kontakty";
    QTest::newRow("mail") << "emlabel"
                          << "mailto:avtor@chaynaya-knizhka.example";
}

void SideWindowsTest::linksGoToTheDesktopsHandlers()
{
    QFETCH(QString, link);
    QFETCH(QString, expected);
    m_author->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_author.get()));
    QTest::mouseClick(m_author->findChild<QWidget*>(link), Qt::LeftButton);
    // The handler runs as a separate process that the desktop starts, so the wait is long.
    // trimmed() drops the newline that printf adds.
    QTRY_COMPARE_WITH_TIMEOUT(recorded().trimmed(), expected, 15000);
    QVERIFY(m_author->isVisible());
}

void SideWindowsTest::linkColoursFollowTheMouse()
{
    m_author->show();
    for (const char* name : {"saitlabel", "emlabel"}) {
        auto* link = control<QLabel>(m_author.get(), name);
        // Sent straight to the label: a move over it turns the text blue (48, 109, 208), and a
        // Leave event turns it black again.
        QMouseEvent over(QEvent::MouseMove, link->rect().center(), link->mapToGlobal(link->rect().center()),
                         Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(link, &over);
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(48, 109, 208));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
}

// --- reader-name dialog -------------------------------------------------------------------------

void SideWindowsTest::nameDialogShowsTheCurrentName()
{
    auto* edit = control<QLineEdit>(m_name.get(), "Edit1");
    // With no name stored the box shows "Не задано".
    m_reading->setReaderName(StoredChoices::NotSet);
    m_name->show();
    QCOMPARE(edit->text(), QStringLiteral("Не задано"));
    // Text typed but not saved is replaced by the current name on the next showing.
    edit->setText(QStringLiteral("набрано, но не сохранено"));
    m_name->hide();
    m_reading->setReaderName(QStringLiteral("Пётр"));
    m_name->show();
    QCOMPARE(edit->text(), QStringLiteral("Пётр"));
    // The dialog opens at the fixed position (553, 516).
    QCOMPARE(m_name->pos(), QPoint(553, 516));
}

void SideWindowsTest::savingStoresTheTextAsTypedAndRestarts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("a name") << "Анна";
    // Leading and trailing spaces and the <KvqUser> placeholder are stored exactly as typed.
    QTest::newRow("spaces and the placeholder kept") << "  Пётр <KvqUser> ";
    // An empty name is stored too. contains() below tells an empty stored value from no key at
    // all, which storedName() alone cannot.
    QTest::newRow("empty") << "";
}

void SideWindowsTest::savingStoresTheTextAsTypedAndRestarts()
{
    QFETCH(QString, typed);
    m_name->show();
    auto* edit = control<QLineEdit>(m_name.get(), "Edit1");
    edit->selectAll();
    // insert() is used for Cyrillic text; selectAll() first makes it replace the current name.
    edit->insert(typed); // typed (the test keyboard knows only Latin-1)
    QTest::mouseClick(control<QToolButton>(m_name.get(), "SpeedButton2"), Qt::LeftButton);

    QVERIFY(QSettings(m_storeFile, QSettings::IniFormat).contains("Name/Value"));
    QCOMPARE(storedName(), typed);
    QCOMPARE(m_reading->readerName(), typed);
    // Saving asks for exactly one restart and hides the dialog.
    QCOMPARE(m_restarts, 1);
    QVERIFY(!m_name->isVisible());
}

void SideWindowsTest::crossAndEnterDoNotSave_data()
{
    QTest::addColumn<bool>("byEscape"); // else the cross
    QTest::newRow("cross") << false;
    QTest::newRow("Escape, as in the other side windows") << true;
}

void SideWindowsTest::crossAndEnterDoNotSave()
{
    QFETCH(bool, byEscape);
    m_name->show();
    auto* edit = control<QLineEdit>(m_name.get(), "Edit1");
    edit->setText(QStringLiteral("Мария"));
    edit->setFocus();
    // Neither Return nor Enter saves or closes the dialog.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    QVERIFY(m_name->isVisible());

    if (byEscape)
        QTest::keyClick(edit, Qt::Key_Escape);
    else
        QTest::mouseClick(control<QToolButton>(m_name.get(), "SpeedButton1"), Qt::LeftButton);
    QVERIFY(!m_name->isVisible());
    // Closing by Escape or by the cross stores nothing and keeps the reader's name "Анна", with no
    // restart.
    QVERIFY(!QSettings(m_storeFile, QSettings::IniFormat).contains("Name/Value"));
    QCOMPARE(m_reading->readerName(), QStringLiteral("Анна"));
    QCOMPARE(m_restarts, 0);
}

void SideWindowsTest::nameThatCannotBeStoredIsReportedAndNothingChanges()
{
    // A folder where the store's file should be: no one can write the store there, root included.
    const QString blockedPath = m_dir.filePath(QStringLiteral("blocked.conf"));
    QVERIFY(QDir().mkpath(blockedPath));
    QSettings blockedStore(blockedPath, QSettings::IniFormat);
    StoredChoices blocked(blockedStore);
    // A dialog of its own, using the blocked store but the same reading state, reporter and
    // restart counter as the other tests.
    ReaderNameDialog dialog(
        ReaderNameDialog::Dependencies{blocked, *m_reading, m_reporter, [this] { ++m_restarts; }});
    dialog.show();
    control<QLineEdit>(&dialog, "Edit1")->setText(QStringLiteral("Мария"));
    QTest::mouseClick(control<QToolButton>(&dialog, "SpeedButton2"), Qt::LeftButton);

    // Exactly one report, naming the blocked path. There is no restart, the dialog stays open, the
    // reader's name is unchanged, and the typed name stays in the box.
    QCOMPARE(m_reporter.texts.size(), 1);
    QVERIFY2(m_reporter.texts.first().contains(blockedPath), qPrintable(m_reporter.texts.first()));
    QCOMPARE(m_restarts, 0);
    QVERIFY(dialog.isVisible());
    QCOMPARE(m_reading->readerName(), QStringLiteral("Анна"));
    QCOMPARE(control<QLineEdit>(&dialog, "Edit1")->text(), QStringLiteral("Мария"));
}

QTEST_MAIN(SideWindowsTest)
#include "SideWindowsTest.moc"
