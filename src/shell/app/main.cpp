// Kavquill Book: the reader program. Run as a book (the shell with an edition appended), it opens
// that edition; it takes no arguments.

#include "core/platform/Error.h"
#include "core/platform/ShellFolders.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/platform/Diagnostics.h"
#include "shell/platform/WebEngineSetup.h"
#include "shell/web/ResSchemeHandler.h"

#include <QMessageBox>
#include <memory>

using namespace kvq;

int main(int argc, char** argv)
{
    // First: the engine and the audio back end read their settings when they start.
    platform::setUpDiagnostics();
    platform::prepareWebEngine();
    platform::registerFontFaces(platform::shellDataFolder());
    ResSchemeHandler::registerSchemes();
    ShellApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Kavquill Book"));
    platform::setUpFonts();

    std::unique_ptr<Shell> shell;
    try {
        shell = std::make_unique<Shell>(app, platform::runningExecutablePath());
    } catch (const Error& e) {
        // A book that cannot be read at all: nothing of it is shown.
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), e.text());
        return 1;
    }
    shell->show();
    // A start that asked to end (an edition without its settings) ends here, after its one show
    // phase; a loop started now would never see a request made before it ran.
    if (app.terminateRequested())
        return 0;
    return app.exec();
}
