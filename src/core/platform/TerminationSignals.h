#pragma once

#include <QObject>

class QSocketNotifier;

namespace kvq::platform {

// Turns the requests to end that the system sends a process (SIGTERM at log-out or from a task
// manager, SIGINT from a terminal, SIGHUP when the terminal goes) into a Qt signal delivered by the
// event loop, so that the book ends through its close phase and leaves nothing behind. One instance
// at a time; the signals' default handling comes back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kvq::platform
