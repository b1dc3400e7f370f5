#pragma once

#include "core/platform/ErrorReporter.h"

namespace kvq {

// What the windows may ask of the running application: report an error, end the run, and have the
// book started afresh once it has ended.
class RunControl : public ErrorReporter {
public:
    // Ends the message loop when it next takes a message; the main window's close phase does not run.
    virtual void requestTerminate() = 0;
    virtual bool terminateRequested() const = 0;

    // Starts the book again when this run is over: after its windows, its page engine and the
    // engine's helper processes are gone, so that the new run shares nothing with this one and can
    // clear what this one left. How this run ends is the caller's own choice (closing the main
    // window, or the terminate request).
    virtual void requestRestart() = 0;
    virtual bool restartRequested() const = 0;
};

} // namespace kvq
