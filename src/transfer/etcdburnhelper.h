#pragma once

#include <QObject>
#include <QString>

class ETCDBurner;
class ETCDBurnerThread;
struct ETWriteFailure;

// What a burn screen holds: the chosen burner, wired to the screen, and one job at a time run
// in a fresh burn thread while the GUI keeps processing events.
class ETCDBurnHelper : public QObject
{
    Q_OBJECT

public:
    explicit ETCDBurnHelper(ETCDBurner *burner);
    ~ETCDBurnHelper() override;

    // Sets the speed and connects the burner's signals to the receiver's slots setProgress(int),
    // beginAction(uint), endAction(uint), beginBurn() and endBurn(). Always true.
    bool connectBurner(QObject *receiver, int speedFactor);
    void disconnectBurner(QObject *receiver);

    int actionMask() const;
    bool isVirtual() const;
    int lastError() const;
    // Why the last image could not be written to its file (see ETCDBurner).
    ETWriteFailure imageWriteFailure() const;

    // Cancels a running job and waits for its end; nothing when none runs.
    void cancel();

    // Where the image goes: asked of the user for a burner that writes no disc (empty when
    // the user cancels), a file of the run directory for a recorder.
    QString isoFileName();

    bool buildIso(const QString &sourceFolder, const QString &imagePath);
    bool burn(const QString &imagePath);

    bool isRunning() const { return m_thread != nullptr; }
    ETCDBurner *burner() const { return m_burner; }

private:
    bool runJob(const QString &sourceFolder, const QString &imagePath, bool isoJob);

    ETCDBurner *m_burner;
    ETCDBurnerThread *m_thread = nullptr;
};
