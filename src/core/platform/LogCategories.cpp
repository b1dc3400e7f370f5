#include "core/platform/LogCategories.h"

namespace kvq::logging {

// Warnings and worse by default: a normal run of a sound book prints nothing.
Q_LOGGING_CATEGORY(package, "kvq.package", QtWarningMsg)
Q_LOGGING_CATEGORY(storage, "kvq.storage", QtWarningMsg)
Q_LOGGING_CATEGORY(settings, "kvq.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(notes, "kvq.notes", QtWarningMsg)
Q_LOGGING_CATEGORY(picture, "kvq.picture", QtWarningMsg)
Q_LOGGING_CATEGORY(greeting, "kvq.greeting", QtWarningMsg)
Q_LOGGING_CATEGORY(web, "kvq.web", QtWarningMsg)
Q_LOGGING_CATEGORY(start, "kvq.start", QtWarningMsg)

} // namespace kvq::logging
