/*
 * Builds one book's run by constructing every member of Parts in declaration order. The package is
 * opened from the book path first; then come the settings store, the reader and run state, the
 * lifecycle and desktop services, and last the windows, which take references to members made
 * before them. Shell holds Parts through a unique_ptr, so its header names none of these types,
 * and the accessors hand out references that stay valid while the Shell lives. If Package::open
 * raises, nothing after it is built and the error leaves the constructor.
 */
#include "app/Shell.h"

#include "app/ShellApplication.h"
#include "app/MinimiseShell.h"
#include "app/ShellLifecycle.h"
#include "app/TForm1.h"
#include "package/Package.h"
#include "package/Resources.h"
#include "platform/DesktopAutomationServer.h"
#include "platform/DesktopServices.h"
#include "platform/PlainTextPrinter.h"
#include "platform/ProcessLauncher.h"
#include "platform/QtAudioPlayer.h"
#include "platform/RuffleVideoPlayer.h"
#include "platform/ShellFolders.h"
#include "state/ReaderState.h"
#include "tools/AttachmentCopies.h"
#include "tools/OfficeAttachments.h"
#include "tools/TForm3.h"
#include "tools/TForm4.h"
#include "tools/TmemoForm.h"
#include "tools/Tmultform.h"
#include "viewer/ResSchemeHandler.h"

#include <QMessageBox>
#include <QRandomGenerator>
#include <QSettings>

namespace kvq {

// Members in the order they are made; they are destroyed the other way round, windows first.
struct Shell::Parts {
    // Members are initialised in the order they are declared below, whatever the order of this
    // list. The message callback given to office refers to form1, which is declared after office;
    // that callback reaches form1 only when it is invoked.
    Parts(ShellApplication& app, const QString& bookPath)
        : package(Package::open(bookPath)), resScheme(package, bookPath), resources(package),
          store(platform::readerSettingsFile(), QSettings::IniFormat), readerState(store),
          random(QRandomGenerator::system()->generate()),
          lifecycle(state, resources, readerState, platform::shellDataFolder(), random),
          attachmentCopies(platform::shellDataFolder()),
          office(state, automation, attachmentCopies,
                 {[this](const QString& text) {
                      QMessageBox::information(&form1, QApplication::applicationDisplayName(), text);
                  },
                  &minimiseShell}),
          form1(TForm1::Dependencies{app, state, resources, readerState, lifecycle, desktop, resScheme,
                                     bookPath, office}),
          memoForm(TmemoForm::Dependencies{app, printer}), form3(TForm3::Dependencies{state, desktop, app}),
          form4(TForm4::Dependencies{readerState, state, app, [&app, bookPath] {
                                         // Saving a name restarts the book; this run ends without its
                                         // close phase, so its workspace stays on disk.
                                         platform::startProgram(bookPath);
                                         // The quit is queued, so the save handler that called
                                         // this still returns before the loop ends.
                                         app.requestTerminate();
                                     }}),
          multform(Tmultform::Dependencies{state, app, audioPlayer, videoPlayer, videoPlayer.view()})
    {
        // The body runs after every member exists, so the four tool windows are fully built before
        // form1 holds pointers to them.
        form1.setToolWindows({&memoForm, &form3, &form4, &multform});
    }

    Package package;
    ResSchemeHandler resScheme;
    Resources resources;
    QSettings store;
    ReaderState readerState;
    RunState state;
    QRandomGenerator random;
    ShellLifecycle lifecycle;
    DesktopServices desktop;
    DesktopAutomationServer automation;
    AttachmentCopies attachmentCopies;
    OfficeAttachments office; // outlives the windows: what a press left referenced goes at the end
    TForm1 form1;
    platform::PlainTextPrinter printer;
    TmemoForm memoForm;
    TForm3 form3;
    TForm4 form4;
    // The greeting's players outlive their window, which stops them at the close phase.
    platform::QtAudioPlayer audioPlayer;
    platform::RuffleVideoPlayer videoPlayer;
    Tmultform multform;
};

// If any member's constructor raises, the members already built are destroyed and no Shell exists.
Shell::Shell(ShellApplication& app, const QString& bookPath) : m_parts(std::make_unique<Parts>(app, bookPath))
{
}

// Defined here, where Parts is complete; the members are destroyed in reverse order, from multform
// back to package.
Shell::~Shell() = default;

void Shell::show()
{
    m_parts->form1.show();
}

TForm1& Shell::form1() const
{
    return m_parts->form1;
}
TmemoForm& Shell::memoForm() const
{
    return m_parts->memoForm;
}
TForm3& Shell::form3() const
{
    return m_parts->form3;
}
TForm4& Shell::form4() const
{
    return m_parts->form4;
}
Tmultform& Shell::multform() const
{
    return m_parts->multform;
}
OfficeAttachments& Shell::office() const
{
    return m_parts->office;
}
const RunState& Shell::state() const
{
    return m_parts->state;
}

} // namespace kvq
