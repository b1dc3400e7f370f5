// Kavquill Book: the reader program. Run as a book (the shell with an edition appended), it opens
// that edition; it takes no arguments.

#include "core/package/Package.h"
#include "core/platform/Error.h"
#include "core/platform/ProcessLauncher.h"
#include "core/platform/ShellFolders.h"
#include "core/platform/TerminationSignals.h"
#include "core/state/ReadingState.h"
#include "shell/app/PreviewChannel.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/platform/Diagnostics.h"
#include "shell/platform/RunningBook.h"
#include "shell/platform/WebEngineSetup.h"
#include "shell/web/ResSchemeHandler.h"
#include "shell/web/StartTiming.h"
#include "shell/web/WebViewAdapter.h"
#include "shell/widgets/MessageBox.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/WindowGroup.h"

#include <memory>
#include <optional>

using namespace kvq;

namespace {

struct RunEnd {
    int exitCode = 0;
    bool restart = false;
    QString bookPath;
};

// One run of the book, from the application's start to its end. What the run made goes with this
// function's frame: the windows, then the application, and with it the page engine and the engine's
// helper processes.
RunEnd runBook(int& argc, char** argv)
{
    ShellApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Kavquill Book"));
    platform::setUpFonts();
    platform::loadTranslations();
    StartTiming::watchWhenAsked();
    RunEnd end{0, false, platform::runningExecutablePath()};

    // A book that cannot be read at all: nothing of it is shown.
    auto cannotRead = [&end](const Error& e) {
        MessageBox::tell(nullptr, e.text(), QMessageBox::Critical);
        return RunEnd{1, false, end.bookPath};
    };
    std::optional<Package> package;
    try {
        package.emplace(Package::open(end.bookPath));
    } catch (const Error& e) {
        return cannotRead(e);
    }
    // A book that runs already comes forward instead of starting twice.
    platform::RunningBook runningBook(platform::shellDataFolder(), package->editionId());
    if (!runningBook.isFirst())
        return end;

    std::unique_ptr<Shell> shell;
    try {
        shell = std::make_unique<Shell>(app, std::move(*package), end.bookPath);
    } catch (const Error& e) {
        return cannotRead(e);
    }
    // The main window's close ends the run, whatever side window or message box is open at the time.
    MainWindow& mainWindow = shell->mainWindow();
    QObject::connect(
        &mainWindow, &MainWindow::closed, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // The system's requests to end close the book as the reader closes it, close phase included,
    // keeping first what the reader typed and has not saved.
    QObject::connect(&runningBook, &platform::RunningBook::anotherStartAsked, &mainWindow,
                     [&shell] { shell->windows().bringForward(); });
    platform::TerminationSignals requestsToEnd;
    QObject::connect(&requestsToEnd, &platform::TerminationSignals::received, &mainWindow, [&shell] {
        shell->keepUnsavedWork();
        shell->mainWindow().close();
    });

    // A book the edition builder's preview started hears when its file is rebuilt; no other run
    // opens the channel.
    std::unique_ptr<PreviewChannel> preview;
    if (const QString channel = qEnvironmentVariable(PreviewChannel::EnvironmentVariable);
        !channel.isEmpty()) {
        preview = std::make_unique<PreviewChannel>(channel);
        QObject::connect(preview.get(), &PreviewChannel::reloadRequested, &mainWindow,
                         [&shell] { shell->reloadPages(); });
        QObject::connect(preview.get(), &PreviewChannel::placeRequested, &mainWindow, [&shell, &preview] {
            shell->mainWindow().view().readScroll([&shell, &preview](QPoint place) {
                if (preview)
                    preview->tellPlace(shell->reading().bookmarkPage(), place);
            });
        });
        // Reopened after a restart: the first page shown goes to where the author was reading.
        const QStringList scroll = qEnvironmentVariable(PreviewChannel::ScrollVariable).split(u',');
        if (scroll.size() == 2 && scroll[1].toInt() + scroll[0].toInt() > 0) {
            const QPoint place(scroll[0].toInt(), scroll[1].toInt());
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = QObject::connect(&mainWindow.view(), &WebViewAdapter::loadFinished, &mainWindow,
                                     [&shell, place, once] {
                                         if (shell->reading().bookmarkPage().isEmpty())
                                             return;
                                         QObject::disconnect(*once);
                                         shell->mainWindow().reloadShownPageAt(place);
                                     });
        }
    }

    shell->show();
    // A start that asked to end (an edition without its settings) ends here, after its one show
    // phase; a loop started now would never see a request made before it ran.
    if (!app.terminateRequested())
        end.exitCode = app.exec();
    end.restart = app.restartRequested();
    preview.reset();
    shell.reset();
    return end;
}

} // namespace

int main(int argc, char** argv)
{
    // First: the engine and the audio back end read their settings when they start.
    platform::setUpDiagnostics();
    platform::prepareWebEngine();
    platform::registerFontFaces(platform::shellDataFolder());
    ResSchemeHandler::registerSchemes();
    const RunEnd end = runBook(argc, argv);
    // The new run starts only now that this one is over, so it inherits nothing of it, and its
    // start finds this run's working folder let go of.
    if (end.restart)
        platform::startProgram(end.bookPath);
    return end.exitCode;
}
