#include "app/Shell.h"

#include "app/ShellApplication.h"
#include "app/ShellLifecycle.h"
#include "app/TForm1.h"
#include "package/Package.h"
#include "package/Resources.h"
#include "platform/DesktopServices.h"
#include "platform/ShellFolders.h"
#include "state/ReaderState.h"
#include "tools/TForm3.h"
#include "tools/TForm4.h"
#include "tools/TmemoForm.h"
#include "tools/Tmultform.h"
#include "viewer/ResSchemeHandler.h"

#include <QRandomGenerator>
#include <QSettings>

namespace kvq {

// Members in the order they are made; they are destroyed the other way round, windows first.
struct Shell::Parts {
    Parts(ShellApplication& app, const QString& bookPath)
        : package(Package::open(bookPath)), resScheme(package, bookPath), resources(package),
          store(platform::readerSettingsFile(), QSettings::IniFormat), readerState(store),
          random(QRandomGenerator::system()->generate()),
          lifecycle(state, resources, readerState, platform::shellDataFolder(), random),
          form1(TForm1::Dependencies{app, state, resources, readerState, lifecycle, desktop, resScheme, bookPath})
    {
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
    TForm1 form1;
    TmemoForm memoForm;
    TForm3 form3;
    TForm4 form4;
    Tmultform multform;
};

Shell::Shell(ShellApplication& app, const QString& bookPath) : m_parts(std::make_unique<Parts>(app, bookPath)) {}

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
const RunState& Shell::state() const
{
    return m_parts->state;
}

} // namespace kvq
