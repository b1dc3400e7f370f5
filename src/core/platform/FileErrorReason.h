#pragma once

#include <QString>

namespace kvq::platform {

// Why a file could not be written or read, for the reader: a short Russian phrase for the error
// number (errno) of the failed call, to follow a colon in a message ("…: нет прав на запись в эту
// папку или в этот файл"). The system's own text is English and is never shown; an error without a
// phrase of its own gives a general one with its number.
QString writeErrorReason(int errorNumber);
QString readErrorReason(int errorNumber);

// Why a new file cannot be written in the folder (its writeErrorReason()), found by writing a small
// one and deleting it; empty when it can.
QString folderWriteProblem(const QString& folder);

} // namespace kvq::platform
