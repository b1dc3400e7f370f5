/*
 * Sets up a shell application for tests. The member order makes BeforeApplication's constructor
 * run before ShellApplication's, which keeps the engine, face and scheme setup ahead of the
 * application and the font and translation setup after it.
 */
#include "support/ShellTestApplication.h"

#include "core/platform/ShellFolders.h"
#include "shell/platform/WebEngineSetup.h"
#include "shell/web/ResSchemeHandler.h"

namespace kvq::test {

ShellTestApplication::BeforeApplication::BeforeApplication(const ShellTestSetUp& setUp)
{
    platform::prepareWebEngine();
    if (setUp.shellFontFaces)
        platform::registerFontFaces(platform::shellDataFolder());
    ResSchemeHandler::registerSchemes();
}

// m_before is declared before m_app, so its constructor runs first even if this list were
// reordered.
ShellTestApplication::ShellTestApplication(int& argc, char** argv, const ShellTestSetUp& setUp)
    : m_before(setUp), m_app(argc, argv)
{
    m_app.setQuitOnLastWindowClosed(setUp.quitOnLastWindowClosed);
    platform::setUpFonts();
    if (setUp.engineTranslations)
        platform::loadTranslations();
}

} // namespace kvq::test
