#pragma once

#include <QString>

namespace kvq {

// The desktop's own handlers for web, mail and file addresses. The address is handed over as it is;
// no shell command line is ever built from it.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // Whether a handler took the address: false as well when the desktop has no program for its
    // scheme. Callers that need not know may ignore it.
    virtual bool openUrl(const QString& address);
};

} // namespace kvq
