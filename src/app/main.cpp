// Kavquill Book: the reader program. Run as a book (the shell with an edition appended), it opens
// that edition; it takes no arguments.

#include "app/ShellApplication.h"
#include "app/ShellLifecycle.h"
#include "app/TForm1.h"
#include "package/Package.h"
#include "package/Resources.h"
#include "platform/DesktopServices.h"
#include "platform/Error.h"
#include "platform/ShellFolders.h"
#include "platform/WebEngineSetup.h"
#include "state/ReaderState.h"
#include "tools/TForm3.h"
#include "tools/TForm4.h"
#include "tools/TmemoForm.h"
#include "tools/Tmultform.h"
#include "viewer/ResSchemeHandler.h"

#include <QMessageBox>
#include <QRandomGenerator>
#include <QSettings>

#include <optional>

using namespace kvq;

int main(int argc, char** argv)
{
    // Both calls run before the application object exists; Qt WebEngine needs custom URL schemes
    // registered before then.
    platform::prepareWebEngine();
    ResSchemeHandler::registerSchemes();
    ShellApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Kavquill Book"));
    platform::setUpFonts();

    // The package is read from the program's own file.
    const QString executable = platform::runningExecutablePath();
    // The optional lets the package be built inside the try block and still live for the rest of
    // main.
    std::optional<Package> package;
    try {
        package.emplace(Package::open(executable));
    } catch (const Error& e) {
        // No window exists yet, so the message box has no parent; the program ends with exit code
        // 1.
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), e.text());
        return 1;
    }

    // Locals are destroyed in reverse order, so the windows below go before the state and services
    // they reference.
    ResSchemeHandler resScheme(*package, executable);

    const Resources resources(*package);
    QSettings store(platform::readerSettingsFile(), QSettings::IniFormat);
    ReaderState readerState(store);
    RunState state;
    QRandomGenerator random(QRandomGenerator::system()->generate());
    ShellLifecycle lifecycle(state, resources, readerState, platform::shellDataFolder(), random);

    DesktopServices desktop;
    TForm1 form1({app, state, resources, readerState, lifecycle, desktop, resScheme, executable});
    TmemoForm memoForm;
    TForm3 form3;
    TForm4 form4;
    Tmultform multform;
    // The tool windows are handed to the main window only once all four exist.
    form1.setToolWindows({&memoForm, &form3, &form4, &multform});

    form1.show();
    // exec returns when the loop ends, including after a queued quit from requestTerminate.
    return app.exec();
}
