#pragma once

#include <QString>

namespace kvq::builder {

// The shell program the builder copies into every book. Asked for by path (--shell), it is that file;
// otherwise the first of: "kavquill" beside the builder (as installed), "../src/kavquill" from the
// builder's folder (the build tree, where the builder is builder/kavquill-build). Raises kvq::Error
// naming every place it looked when none holds a program.
QString findShell(const QString& requested, const QString& builderFolder);

} // namespace kvq::builder
