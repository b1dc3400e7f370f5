#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>
#include <functional>

class QIODevice;

namespace kvq::builder {

// Writes the edition's files as the streams of one compound file (the book's storage) into a device
// from a place on (the book file where its package has come to): each file read in pieces and
// written as it is read, so that an attachment of any size costs one read buffer and is written once.
// progress is told the bytes of each piece. Raises kvq::Error when a file cannot be read or the
// container cannot be written.
void writeCompoundStorage(const QList<QPair<QString, QString>>& files, QIODevice& device, qint64 origin,
                          const std::function<void(qint64)>& progress = {});

} // namespace kvq::builder
