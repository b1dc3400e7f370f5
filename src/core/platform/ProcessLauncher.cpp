#include "core/platform/ProcessLauncher.h"

#include <QProcess>

namespace kvq::platform {

bool startProgram(const QString& executable)
{
    return QProcess::startDetached(executable, {});
}

} // namespace kvq::platform
