/*
 * Opens the print system's client library at run time and calls it through pointers resolved by
 * name. The one instance's constructor loads the library and resolves all seven calls. If any step
 * fails, it keeps the reason, and each method answers from that state instead of calling in.
 * printFile builds the option list, submits the file and frees the list.
 */
#include "shell/platform/CupsLibrary.h"

#include <QLibrary>
#include <cups/cups.h>
#include <type_traits>

namespace kvq::platform {

// Each pointer takes the exact type of its function from the library's header through decltype, so
// a call through it is checked like a direct one.
struct CupsLibrary::Functions {
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsPrintFile2) printFile2 = nullptr;
    decltype(&::cupsLastError) lastError = nullptr;
    decltype(&::cupsAddOption) addOption = nullptr;
    decltype(&::cupsFreeOptions) freeOptions = nullptr;
};

CupsLibrary& CupsLibrary::instance()
{
    // Built on the first call and destroyed at process exit.
    static CupsLibrary library;
    return library;
}

// Kept loaded for the rest of the process: the print system's own threads may outlive a job.
CupsLibrary::CupsLibrary() : m_library(QStringLiteral("cups"), 2), m_functions(std::make_unique<Functions>())
{
    m_library.setLoadHints(QLibrary::PreventUnloadHint);
    // The name "cups" with version 2, given above, makes QLibrary look for libcups.so.2. The error
    // text carries the loader's reason.
    if (!m_library.load()) {
        m_loadError =
            QStringLiteral("the print system's library is missing (%1)").arg(m_library.errorString());
        return;
    }
    Functions& f = *m_functions;
    // The generic lambda casts the resolved address to the type of the pointer it is given, and
    // tells whether the symbol was found.
    const auto resolve = [this](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(m_library.resolve(name));
        return function != nullptr;
    };
    // The chain stops at the first missing call. m_loaded then stays false, so a partly resolved
    // set is never used.
    if (!resolve(f.lastErrorString, "cupsLastErrorString") || !resolve(f.getNamedDest, "cupsGetNamedDest") ||
        !resolve(f.freeDests, "cupsFreeDests") || !resolve(f.printFile2, "cupsPrintFile2") ||
        !resolve(f.lastError, "cupsLastError") || !resolve(f.addOption, "cupsAddOption") ||
        !resolve(f.freeOptions, "cupsFreeOptions")) {
        m_loadError = QStringLiteral("the print system's library lacks its calls");
        return;
    }
    m_loaded = true;
}

CupsLibrary::~CupsLibrary() = default;

QString CupsLibrary::lastError() const
{
    // Until loading has succeeded, the stored reason stands in for the library's own last error.
    if (!m_loaded)
        return m_loadError;
    return QString::fromLocal8Bit(m_functions->lastErrorString());
}

QString CupsLibrary::lastErrorForReader() const
{
    if (!m_loaded)
        return QStringLiteral("на компьютере не установлена служба печати");
    // Maps the last IPP status to the reader's phrase. Statuses with no case of their own get the
    // general refusal.
    switch (m_functions->lastError()) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("принтер не принимает задания");
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("принтер не найден");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QStringLiteral("служба печати не отвечает");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        return QStringLiteral("печать на этом принтере запрещена");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return QStringLiteral("принтер не умеет печатать такие документы");
    default:
        return QStringLiteral("служба печати отказалась принять задание");
    }
}

QByteArray CupsLibrary::defaultDestination() const
{
    if (!m_loaded)
        return {};
    // Asks the default server for its default destination; the result is null when none is set.
    cups_dest_t* dest = m_functions->getNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    // Copies the name before freeing the destination that owns it.
    QByteArray name(dest->name);
    m_functions->freeDests(1, dest);
    return name;
}

int CupsLibrary::printFile(const QByteArray& destination, const QByteArray& file, const QByteArray& title,
                           const QList<std::pair<QByteArray, QByteArray>>& options) const
{
    if (!m_loaded)
        return 0;
    const Functions& f = *m_functions;
    int count = 0;
    cups_option_t* list = nullptr;
    // Each addOption call returns the new count and may move the array, so both are carried into
    // the next call. With no options, count stays 0 and list stays null.
    for (const auto& [name, value] : options)
        count = f.addOption(name.constData(), value.constData(), count, &list);
    const int job = f.printFile2(CUPS_HTTP_DEFAULT, destination.constData(), file.constData(),
                                 title.constData(), count, list);
    // Freed whatever printFile2 returned.
    f.freeOptions(count, list);
    return job;
}

} // namespace kvq::platform
