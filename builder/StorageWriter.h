#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kvq::builder {

// Writes the edition's files as the streams of one compound file (the book's storage).
// Raises kvq::Error when the container cannot be written.
QByteArray writeCompoundStorage(const QList<QPair<QString, QByteArray>>& streams);

} // namespace kvq::builder
