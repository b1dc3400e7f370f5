#pragma once

#include <QString>

namespace kvq::platform {

// Starts a program with no arguments, detached from this one: in a session of its own, with its
// working folder and environment inherited, and with no open file of this process but the standard
// input, output and error. The result is not examined by the shell's callers; it is returned for
// tests.
bool startProgram(const QString& executable);

} // namespace kvq::platform
