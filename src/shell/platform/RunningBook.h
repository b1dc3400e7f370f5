#pragma once

#include "core/platform/FileLock.h"

#include <QObject>
#include <QString>

class QLocalServer;

namespace kvq::platform {

// One running copy of a book per reader, as readers know an application: a second start of the same
// book (of the same edition) brings the running copy forward and ends, so that two copies never
// save the same notes over each other. The running copy holds a lock in the shell's data folder and
// listens on a local socket beside it, which only the reader's own processes can reach.
class RunningBook : public QObject {
    Q_OBJECT
public:
    // A book without an edition identifier (an old one) runs as often as it is started.
    RunningBook(const QString& dataFolder, const QString& editionId, QObject* parent = nullptr);
    ~RunningBook() override;

    // False when another copy of the book runs: it has been asked to come forward, and this start
    // should end.
    bool isFirst() const { return m_first; }

    // How long a second start waits for the running copy to answer.
    static constexpr int AnswerTimeoutMs = 5000;

signals:
    // Another start of this book asked this copy to come forward.
    void anotherStartAsked();

private:
    bool askRunningCopy(const QString& socketPath);
    void listen(const QString& socketPath);

    FileLock m_lock;
    QLocalServer* m_server = nullptr;
    bool m_first = true;
};

} // namespace kvq::platform
