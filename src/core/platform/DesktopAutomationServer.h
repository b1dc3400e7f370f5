#pragma once

#include "core/platform/AutomationServer.h"

namespace kvq {

// The office programs as the desktop knows them: the application it has registered as the default
// for the document's MIME type ("Word.Application" stands for application/msword,
// "Excel.Application" for application/vnd.ms-excel). Opening a file launches that application
// with the file as its one argument; no shell command line is ever built.
class DesktopAutomationServer : public AutomationServer {
public:
    bool isRegistered(const QString& progId) const override;
    std::unique_ptr<AutomationObject> createObject(const QString& progId) override;

    // The MIME type that stands for an identifier; empty for one the shell does not know.
    static QString mimeTypeFor(const QString& progId);
};

} // namespace kvq
