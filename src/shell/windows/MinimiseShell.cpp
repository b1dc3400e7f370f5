/*
 * Minimises each visible top-level window of the application; hidden windows are left as they are.
 */
#include "shell/windows/MinimiseShell.h"

#include <QApplication>
#include <QWidget>

namespace kvq {

void minimiseShell()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->showMinimized();
    }
}

} // namespace kvq
