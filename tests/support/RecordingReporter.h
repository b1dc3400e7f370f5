#pragma once

// An error reporter that keeps the texts it is given, in order, for a test to compare with what the
// reader should have been told. Header-only, so that the tests without the shell library have it too.

#include "core/platform/ErrorReporter.h"

#include <QString>
#include <QStringList>

namespace kvq::test {

class RecordingReporter : public ErrorReporter {
public:
    QStringList texts;
    void report(const QString& text) override { texts << text; }
};

} // namespace kvq::test
