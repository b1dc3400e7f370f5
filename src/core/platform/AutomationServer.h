#pragma once

#include <QString>
#include <memory>

namespace kvq {

// An object of an office program that the shell drives: the program is shown and opens a file in
// one of its collections ("Documents", "Workbooks"). Errors are raised as kvq::Error with the
// program's own text. Dropping the object only lets go of the shell's reference: nothing is closed
// and the program is not asked to quit.
class AutomationObject {
public:
    virtual ~AutomationObject() = default;
    virtual void setVisible(bool visible) = 0;
    virtual void open(const QString& collection, const QString& path) = 0;
};

// The office programs of this computer, named by their programmatic identifiers
// ("Word.Application", "Excel.Application").
class AutomationServer {
public:
    virtual ~AutomationServer() = default;
    virtual bool isRegistered(const QString& progId) const = 0;
    // A new object of the program registered for the identifier. Raises kvq::Error when there is
    // no such program or it cannot be started.
    virtual std::unique_ptr<AutomationObject> createObject(const QString& progId) = 0;
};

} // namespace kvq
