#pragma once

#include <QString>

namespace kvq::platform {

// Starts a program with no arguments, detached from this one. The result is not examined by the
// shell's callers; it is returned for tests.
bool startProgram(const QString& executable);

} // namespace kvq::platform
