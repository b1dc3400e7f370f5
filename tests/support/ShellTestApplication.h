#pragma once

#include "shell/app/ShellApplication.h"

namespace kvq::test {

// What a test of the running shell asks of its application beyond what every one gets.
struct ShellTestSetUp {
    // The last window closed ends the application, as in a book; tests whose cases each close
    // their book turn that off and go on.
    bool quitOnLastWindowClosed = false;
    // The shell's own faces (the Tahoma-compatible one) registered before the application.
    bool shellFontFaces = false;
    // The engine's own pages and menus in Russian.
    bool engineTranslations = false;
};

// The application of a test of the running shell, set up in the order the shell's own start keeps:
// the engine's switches, the faces and the book's address schemes before the application, the
// fonts and translations after it.
class ShellTestApplication {
public:
    ShellTestApplication(int& argc, char** argv, const ShellTestSetUp& setUp = {});

    ShellApplication& app() { return m_app; }

private:
    struct BeforeApplication {
        explicit BeforeApplication(const ShellTestSetUp& setUp);
    };

    BeforeApplication m_before;
    ShellApplication m_app;
};

} // namespace kvq::test
