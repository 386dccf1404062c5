#pragma once
// SIGTERM, SIGINT and SIGHUP (the session ends, Ctrl+C in the terminal that
// started the program) as a request to close the program, delivered on the
// GUI thread: the program then closes as its window's close does, which lets
// a run stop after its current test and delete its files. A second of these
// signals ends the process at once, by that signal. A signal that was ignored
// when the program started (nohup) stays ignored.
//
// The handler only writes the signal's number into a pipe; a socket notifier
// on the GUI thread reads it and emits received(). One object at a time.

#include <QObject>

class QSocketNotifier;

class ExitSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers; made on the GUI thread.
    explicit ExitSignals(QObject* parent = nullptr);
    // Restores the dispositions the signals had before.
    ~ExitSignals() override;
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;

    // The first signal that came, or 0.
    int Received() const { return m_received; }

    // Once the program has closed after a signal, ends the process by that
    // signal, as if it had not been handled, so that whoever started the
    // program learns how it ended. Returns when no signal came.
    void EndByReceivedSignal();

signals:
    void received(int signal);

private:
    void OnReadable();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    int m_received = 0;
};
