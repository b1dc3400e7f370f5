/*
 * Writes each input over one file in a temporary directory kept for the whole run, then asks the
 * probe for its length in milliseconds.
 */
#include "Mp3ProbeFuzzBody.h"

#include "core/platform/Error.h"
#include "core/platform/Mp3Probe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kvq::fuzz {

bool mp3ProbeOneInput(QByteArrayView data)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Audiopr.mp3"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return true; // nothing to test without a file
        file.write(data.data(), data.size());
    }
    try {
        return platform::mp3LengthMs(path) > 0;
    } catch (const Error& error) {
        // A kvq::Error counts as kept only when its text names the file with native separators.
        return error.text().contains(QDir::toNativeSeparators(path));
    } catch (...) {
        return false;
    }
}

} // namespace kvq::fuzz
