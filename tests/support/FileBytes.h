#pragma once

// A file's whole content, for tests that compare what was written, copied or extracted with what
// they expect. Header-only, so that the tests without the shell library have it too.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kvq::test {

// Every byte of the file; none when it cannot be opened, so that a comparison with the bytes
// expected fails rather than the test stopping here.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace kvq::test
