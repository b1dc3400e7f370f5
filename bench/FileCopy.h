#pragma once

// The reference of the builder's benchmarks: the edition's files copied as a program copies them,
// read and written in 1 MB pieces.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace kvq::bench {

inline bool copyFiles(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QByteArray buffer(qint64(1) << 20, Qt::Uninitialized);
    for (const QFileInfo& file : QDir(from).entryInfoList(QDir::Files)) {
        QFile in(file.filePath());
        QFile out(to + u'/' + file.fileName());
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        for (;;) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0 || (n > 0 && out.write(buffer.constData(), n) != n))
                return false;
            if (n == 0)
                break;
        }
    }
    return true;
}

} // namespace kvq::bench
