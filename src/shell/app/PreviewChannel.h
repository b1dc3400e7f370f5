#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QPoint>
#include <QString>

namespace kvq {

// The line over which the edition builder's preview tells a running book that its pages were
// rebuilt, and asks where the author is reading before it restarts the book. Only a book the preview
// started has one: the preview names its socket in the book's environment. The book is the client,
// takes only the words "reload" and "where", and only from a socket of its own user in a folder no
// one else can enter; a reader's normal run never opens one.
class PreviewChannel : public QObject {
    Q_OBJECT

public:
    // The environment variable the preview names its socket in.
    static constexpr const char* EnvironmentVariable = "KVQ_PREVIEW_CHANNEL";

    explicit PreviewChannel(const QString& socketPath, QObject* parent = nullptr);

    // The environment variable the preview names the place to reopen at in: "x,y".
    static constexpr const char* ScrollVariable = "KVQ_PREVIEW_SCROLL";

    // Whether the socket passed the checks and the book asked to connect.
    bool isOpen() const { return m_open; }

    // The answer to "where": the page being read and its scroll position.
    void tellPlace(const QString& pageName, QPoint place);

signals:
    // The book file was rebuilt in place: its pages are to be read again.
    void reloadRequested();
    // The preview is about to restart the book and asks where the author is reading.
    void placeRequested();

private:
    void readLines();

    QLocalSocket m_socket;
    QByteArray m_pending;
    bool m_open = false;
};

} // namespace kvq
