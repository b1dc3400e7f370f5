#pragma once

#include "core/platform/ErrorReporter.h"

namespace kvq {

// What the windows may ask of the running application: report an error, and end the run.
class RunControl : public ErrorReporter {
public:
    // Ends the message loop when it next takes a message; the main window's close phase does not run.
    virtual void requestTerminate() = 0;
    virtual bool terminateRequested() const = 0;
};

} // namespace kvq
