#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QString>
#include <memory>
#include <utility>

namespace kvq::platform {

// The print system's client library, loaded the first time a job is printed: it brings a dozen
// libraries of its own (encryption, service discovery), which a book that is only read never needs.
// A machine without it has no print system; every call then says so.
class CupsLibrary {
public:
    // The one library of the process, loaded on this first call.
    static CupsLibrary& instance();

    bool loaded() const { return m_loaded; }
    // Why the last call failed, as the print system puts it.
    QString lastError() const;
    // Why the last call failed, told to the reader: in Russian, in the reader's words.
    QString lastErrorForReader() const;
    // The name of the default destination, empty when there is none.
    QByteArray defaultDestination() const;
    // The job's number, 0 when the print system refused it. `options` are the print system's job
    // options by name ("copies", "page-ranges").
    int printFile(const QByteArray& destination, const QByteArray& file, const QByteArray& title,
                  const QList<std::pair<QByteArray, QByteArray>>& options = {}) const;

    ~CupsLibrary();

private:
    CupsLibrary();

    struct Functions;
    QLibrary m_library;
    std::unique_ptr<Functions> m_functions;
    bool m_loaded = false;
    QString m_loadError;
};

} // namespace kvq::platform
