/*
 * Runs one command, passing the text of any standard exception it throws to the reporter.
 */
#include "core/platform/ErrorReporter.h"

#include "core/platform/Error.h"

#include <exception>

namespace kvq {

bool guarded(ErrorReporter& reporter, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const Error& error) {
        reporter.report(error.text());
    } catch (const std::exception& error) {
        reporter.report(QString::fromLocal8Bit(error.what()));
    }
    // Other exceptions are not caught here.
    return false;
}

} // namespace kvq
