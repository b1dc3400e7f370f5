#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kvq {

// The application's default error handler: the error's text in a message box; the rest of the
// command is skipped and the shell runs on.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void report(const QString& text) = 0;
};

// Runs one command or phase; an error it raises ends it and goes to the reporter.
// Returns whether the command ran to its end.
bool guarded(ErrorReporter& reporter, const std::function<void()>& command);

} // namespace kvq
