#pragma once

#include <QObject>

class QSocketNotifier;

// On Linux the end of the desktop session, `kill` and Ctrl+C reach the program as SIGTERM or
// SIGINT, which would end it at once, past the shut-down that removes the private run
// folder. While an object of this class lives, both signals arrive as terminationRequested()
// on the thread that created it, through its event loop or any nested one (a modal box).
// One object at a time; destroying it restores the default handling.
class ETTerminationNotifier : public QObject
{
    Q_OBJECT

public:
    explicit ETTerminationNotifier(QObject *parent = nullptr);
    ~ETTerminationNotifier() override;

    // False when the signals could not be routed; they then keep their default handling.
    bool isActive() const { return m_notifier != nullptr; }

    // Delivers a signal that came while no event loop ran, as terminationRequested at once:
    // for work on the creating thread that goes on without the loop (the start that builds
    // the window). Nothing without a living object or a signal.
    static void deliverPending();
    // Whether a signal came that has not been delivered yet (test-only).
    static bool pendingForTests();

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
