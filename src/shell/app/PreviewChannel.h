#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QString>

namespace kvq {

// The line over which the edition builder's preview tells a running book that its pages were
// rebuilt. Only a book the preview started has one: the preview names its socket in the book's
// environment. The book is the client, takes only the word "reload", and only from a socket of its
// own user in a folder no one else can enter; a reader's normal run never opens one.
class PreviewChannel : public QObject {
    Q_OBJECT

public:
    // The environment variable the preview names its socket in.
    static constexpr const char* EnvironmentVariable = "KVQ_PREVIEW_CHANNEL";

    explicit PreviewChannel(const QString& socketPath, QObject* parent = nullptr);

    // Whether the socket passed the checks and the book asked to connect.
    bool isOpen() const { return m_open; }

signals:
    // The book file was rebuilt in place: its pages are to be read again.
    void reloadRequested();

private:
    void readLines();

    QLocalSocket m_socket;
    QByteArray m_pending;
    bool m_open = false;
};

} // namespace kvq
