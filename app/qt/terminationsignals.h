#pragma once
// SIGTERM, SIGINT and SIGHUP end the player as a quit does, without the exit question:
// every event loop of the UI thread ends (CPlayerApp's window returns from exec and is
// destroyed, and with it a running clip export is cancelled and its working folder removed),
// instead of the process dying with half-written files. The handler only writes the signal's
// number to a socket; the UI thread reads it. One per process; UI thread.
#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts the default handlers back.
    ~TerminationSignals() override;

    // The signal that asked the player to end, 0 while none did.
    int Received() const { return m_received; }

signals:
    // Emitted on the UI thread before the event loops are told to end.
    void terminationRequested(int signal);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
    int m_received = 0;
};
