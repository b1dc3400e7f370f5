/*
 * Builds and owns one running book. Shell keeps everything in a heap-allocated Parts whose members
 * are made in declaration order, each taking references to the ones before it, so the order of the
 * members is the order of their dependencies. Parts' constructor then routes the main window's
 * requests to the book's commands under the guard, connects page loads to the greeting window and
 * the session's commit-data request to the notes window, and registers the main window with the
 * application. The close phase is handed to the lifecycle as hooks, and reloadPages swaps in a
 * newly opened package while the old one stays alive in retiredPackages.
 */
#include "shell/app/Shell.h"

#include "core/lifecycle/ShellLifecycle.h"
#include "core/office/AttachmentCopies.h"
#include "core/office/OfficeAttachments.h"
#include "core/package/Package.h"
#include "core/package/PlayerFiles.h"
#include "core/package/Resources.h"
#include "core/platform/DesktopAutomationServer.h"
#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"
#include "core/platform/ShellFolders.h"
#include "core/state/ReadingState.h"
#include "core/state/StoredChoices.h"
#include "core/viewer/PageRules.h"
#include "shell/app/BookCommands.h"
#include "shell/app/BookStart.h"
#include "shell/app/ShellApplication.h"
#include "shell/platform/DesktopServices.h"
#include "shell/platform/LoadedAudioPlayer.h"
#include "shell/platform/PlainTextPrinter.h"
#include "shell/platform/RuffleVideoPlayer.h"
#include "shell/web/ResSchemeHandler.h"
#include "shell/web/WebViewAdapter.h"
#include "shell/widgets/GuardedCommands.h"
#include "shell/widgets/MessageBox.h"
#include "shell/windows/AuthorWindow.h"
#include "shell/windows/GreetingWindow.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/MinimiseShell.h"
#include "shell/windows/NotesWindow.h"
#include "shell/windows/ReaderNameDialog.h"
#include "shell/windows/WindowGroup.h"

#include <QRandomGenerator>
#include <QSessionManager>
#include <QSettings>
#include <vector>

namespace kvq {

namespace {
// Saving a name restarts the book. This run ends without its close phase; the new run, which starts
// once this one is over, clears the workspace it leaves.
std::function<void()> restartBook(ShellApplication& app)
{
    // The restart is requested before the termination, whose exit is only queued, so both flags
    // are set before the event loop ends; app is captured by reference and must outlive the name
    // dialog that keeps this function.
    return [&app] {
        app.requestRestart();
        app.requestTerminate();
    };
}
} // namespace

// Members in the order they are made; they are destroyed the other way round, windows first.
struct Shell::Parts {
    // The initializers run in member order, not list order: reading and the other members absent
    // from this list are default-made in their place, and the office's callbacks name mainWindow,
    // which is made after office and is reached only when they are called.
    Parts(ShellApplication& app, Package opened, const QString& bookPath)
        : package(std::move(opened)), packagePath(bookPath),
          resScheme(package, pagerules::addressedBookPath(bookPath)), resources(package),
          store(platform::readerSettingsFile(), QSettings::IniFormat), storedChoices(store),
          random(QRandomGenerator::system()->generate()),
          lifecycle(resources, storedChoices, reading, platform::shellDataFolder(), random),
          attachmentCopies(platform::shellDataFolder()),
          office(lifecycle.edition(), reading, automation, attachmentCopies,
                 {[this](const QString& text) { MessageBox::tell(&mainWindow, text); }, &minimiseShell,
                  [this](const QString& path) { lifecycle.prepareAttachment(path); }}),
          mainWindow(MainWindow::Dependencies{app, lifecycle.edition(), reading, resources, lifecycle,
                                              desktop, resScheme, pagerules::addressedBookPath(bookPath)}),
          notesWindow(NotesWindow::Dependencies{app, printer}),
          authorWindow(AuthorWindow::Dependencies{lifecycle.edition(), desktop, app}),
          nameDialog(ReaderNameDialog::Dependencies{storedChoices, reading, app, restartBook(app)}),
          playerFiles(&package), videoPlayer(playerFiles),
          greetingWindow(GreetingWindow::Dependencies{lifecycle.edition(), app, audioPlayer, videoPlayer,
                                                      videoPlayer.view(), &mainWindow}),
          commands(BookCommands::Parts{app, lifecycle.edition(), reading, storedChoices, resources, bookPath,
                                       desktop, office, mainWindow, notesWindow, authorWindow, nameDialog,
                                       greetingWindow}),
          start(mainWindow, notesWindow, commands, storedChoices, app)
    {
        // The greeting window learns each time the main view finishes loading a page.
        QObject::connect(&mainWindow.view(), &WebViewAdapter::loadFinished, &greetingWindow,
                         &GreetingWindow::bookPageLoaded);
        routeRequests(app);
        // The desktop session is ending: it asks each application to save its work first.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &notesWindow,
                         [this] { notesWindow.keepUnsavedLines(); });
        // Lets the application's error report fall back to the main window when no window is
        // active.
        app.setMainWindow(&mainWindow);
    }

    // The main window's requests reach the book's commands, each under the guard.
    void routeRequests(ShellApplication& app)
    {
        // Each request signal and each command takes no arguments, so one table of member pointers
        // connects them all the same way.
        const std::pair<void (MainWindow::*)(), void (BookCommands::*)()> routes[] = {
            {&MainWindow::greetingRequested, &BookCommands::openGreeting},
            {&MainWindow::notesRequested, &BookCommands::openNotes},
            {&MainWindow::copyToNotesRequested, &BookCommands::copySelectionToNotes},
            {&MainWindow::authorRequested, &BookCommands::openAuthor},
            {&MainWindow::readerNameRequested, &BookCommands::askReaderName},
            {&MainWindow::partnerSiteRequested, &BookCommands::openPartnerSite},
            {&MainWindow::advertLinkRequested, &BookCommands::openAdvertLink},
            {&MainWindow::bookmarkRequested, &BookCommands::setBookmark},
            {&MainWindow::wordRequested, &BookCommands::openWord},
            {&MainWindow::excelRequested, &BookCommands::openExcel},
            {&MainWindow::searchRequested, &BookCommands::openSearch},
            {&MainWindow::printRequested, &BookCommands::printPage},
            {&MainWindow::pdfRequested, &BookCommands::savePageAsPdf},
        };
        for (const auto& [request, command] : routes)
            connectCommand(app, &mainWindow, request, &commands, command);
        // Toggling windowed mode goes to the window group rather than to the book's commands, but
        // still runs under the guard.
        connectCommand(app, &mainWindow, &MainWindow::windowStateToggleRequested, &windowGroup,
                       &WindowGroup::toggleWindowedMode);
        // The start page is opened by the lifecycle, which drives the start steps through
        // BookStart.
        connectCommand(app, &mainWindow, &MainWindow::startPageDue, &commands,
                       [this] { lifecycle.openStartPage(start); });
        connectCommand(app, &mainWindow, &MainWindow::closePhaseDue, &commands, [this] { closePhase(); });
        // A side window left open would outlive the book on an empty screen, and a modal one would
        // keep waiting for an answer: every one closes with the main window.
        QObject::connect(&mainWindow, &MainWindow::closed, &windowGroup, &WindowGroup::closeAll);
    }

    // Stop what plays, let go of the attachments, delete this run's files.
    void closePhase()
    {
        // Each hook reaches a member of Parts; the lifecycle decides when each one is called
        // during the close.
        ShellLifecycle::CloseHooks hooks;
        hooks.stopGreeting = [this] { greetingWindow.stopGreeting(); };
        hooks.releaseWord = [this] { office.releaseWord(); };
        hooks.releaseExcel = [this] { office.releaseExcel(); };
        lifecycle.close(hooks);
    }

    Package package;
    // Grows by one package on each successful reload and is freed only with Parts.
    std::vector<Package> retiredPackages; // the preview's earlier builds, kept mapped
    QString packagePath;                  // the book file, which the preview rebuilds in place
    ResSchemeHandler resScheme;
    Resources resources;
    QSettings store;
    StoredChoices storedChoices;
    ReadingState reading;
    QRandomGenerator random;
    ShellLifecycle lifecycle;
    DesktopServices desktop;
    DesktopAutomationServer automation;
    AttachmentCopies attachmentCopies;
    OfficeAttachments office; // outlives the windows: what a press left referenced goes at the end
    MainWindow mainWindow;
    platform::PlainTextPrinter printer;
    NotesWindow notesWindow;
    AuthorWindow authorWindow;
    ReaderNameDialog nameDialog;
    // The greeting's players outlive their window, which stops them at the close phase.
    platform::LoadedAudioPlayer audioPlayer;
    PlayerFiles playerFiles;
    platform::RuffleVideoPlayer videoPlayer;
    GreetingWindow greetingWindow;
    // Made after every window it names: the main window and the four side windows it shows,
    // minimises and closes with it.
    WindowGroup windowGroup{mainWindow, {&notesWindow, &authorWindow, &nameDialog, &greetingWindow}};
    BookCommands commands;
    BookStart start;
};

// Package::open raises kvq::Error for an unreadable book file before any part of the book is made.
Shell::Shell(ShellApplication& app, const QString& bookPath) : Shell(app, Package::open(bookPath), bookPath)
{
}

Shell::Shell(ShellApplication& app, Package package, const QString& bookPath)
    : m_parts(std::make_unique<Parts>(app, std::move(package), bookPath))
{
}

// Defined here, where Parts is a complete type, as the unique_ptr needs to delete it.
Shell::~Shell() = default;

void Shell::keepUnsavedWork()
{
    m_parts->notesWindow.keepUnsavedLines();
}

void Shell::reloadPages()
{
    try {
        // The rebuilt file is opened first; only when that succeeds is the current package
        // retired, so after a failure the old package and the shown page stay as they were.
        Package rebuilt = Package::open(m_parts->packagePath);
        // The package being replaced is moved into retiredPackages rather than destroyed, so bytes
        // it mapped stay valid for whatever still holds them.
        m_parts->retiredPackages.push_back(std::move(m_parts->package));
        m_parts->package = std::move(rebuilt);
    } catch (const Error& e) {
        qCWarning(logging::start).noquote() << "the rebuilt book cannot be read:" << e.text();
        return;
    }
    // Runs only after the new package is in place, so the page is read again from the rebuilt
    // file.
    m_parts->mainWindow.reloadShownPage();
}

void Shell::show()
{
    // Shown through the window group so the main window's show phase runs and the group's windowed
    // or full-screen mode applies.
    m_parts->windowGroup.showMainWindow();
}

MainWindow& Shell::mainWindow() const
{
    return m_parts->mainWindow;
}
NotesWindow& Shell::notesWindow() const
{
    return m_parts->notesWindow;
}
AuthorWindow& Shell::authorWindow() const
{
    return m_parts->authorWindow;
}
ReaderNameDialog& Shell::nameDialog() const
{
    return m_parts->nameDialog;
}
GreetingWindow& Shell::greetingWindow() const
{
    return m_parts->greetingWindow;
}
WindowGroup& Shell::windows() const
{
    return m_parts->windowGroup;
}
BookCommands& Shell::commands() const
{
    return m_parts->commands;
}
OfficeAttachments& Shell::office() const
{
    return m_parts->office;
}
const Edition& Shell::edition() const
{
    return m_parts->lifecycle.edition();
}
const ReadingState& Shell::reading() const
{
    return m_parts->reading;
}

} // namespace kvq
