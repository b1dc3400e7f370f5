#pragma once

#include <QLoggingCategory>

// The shell's own logging categories, one for each kind of outside data it reads. A reader that
// refuses its input says so to the reader in a message; the technical reason (which check failed,
// with the numbers, or the library's own error) goes to its category as a warning, so that a damaged
// book can be diagnosed. Warnings print by default; the debug lines, which trace what a normal run
// reads, print only when the reader asks for them (the KVQ_DEBUG variable, see the README).
namespace kvq::logging {

Q_DECLARE_LOGGING_CATEGORY(package)  // kvq.package: the package appended to the book
Q_DECLARE_LOGGING_CATEGORY(storage)  // kvq.storage: the compound storage and its streams
Q_DECLARE_LOGGING_CATEGORY(settings) // kvq.settings: the settings file and the advert block
Q_DECLARE_LOGGING_CATEGORY(notes)    // kvq.notes: the reader's notes file
Q_DECLARE_LOGGING_CATEGORY(picture)  // kvq.picture: the pictures the shell decodes itself
Q_DECLARE_LOGGING_CATEGORY(greeting) // kvq.greeting: the greeting's recording, movie and players
Q_DECLARE_LOGGING_CATEGORY(web)      // kvq.web: the page view and its schemes
Q_DECLARE_LOGGING_CATEGORY(start)    // kvq.start: when the first window and the start page are shown

} // namespace kvq::logging
