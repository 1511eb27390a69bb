#pragma once

#include "core/etsafefile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The abstract disc writer of the order CD. Every way of producing the CD (a recorder, an
// image file only, a plain folder copy) is a subclass. The burners offered to the user live
// in one registry, filled on its first use: the recorders the recording library finds,
// then the image-file entry.
class ETCDBurner : public QObject
{
    Q_OBJECT

public:
    // The steps a burner reports through beginAction and endAction, one bit each.
    enum Action : unsigned int {
        CollectContent = 1,
        WriteImage = 2,
        Calibrate = 4,
        WriteDisc = 16,
        CloseSession = 32,
        Verify = 64,
        Finalise = 128,
    };

    // Codes of lastError().
    enum Error {
        NoError = 0,
        NoDiscReady = 1,
        DiscNotEmpty = 2,
        WriteFailed = 3,
        DriveNotOpened = 4,
        DriveCannotWrite = 5,
        TestNotSupported = 6,
        VerifyFailed = 7,
        // The folder copy found a target it may not replace (foreign content or a link).
        TargetRefused = 8,
    };

    ETCDBurner();
    ~ETCDBurner() override;

    virtual void finish();
    virtual QString internalName() const = 0;
    virtual QString externalName() const = 0;
    virtual QString libraryName() const = 0;
    virtual int maxSpeed() = 0;
    virtual int currentSpeed() = 0;
    virtual bool setSpeed(int factor) = 0;
    virtual QList<int> speedList();
    virtual bool isBufferUnderrunProtectionSupported() = 0;
    virtual bool isBufferUnderrunProtectionEnabled() = 0;
    virtual bool setBufferUnderrunProtection(bool on) = 0;
    virtual unsigned bufferSizeKB() = 0;
    virtual bool isTestSupported() = 0;
    virtual bool buildIsoImage(const QString &sourceFolder, const QString &imagePath) = 0;
    virtual bool isVirtual() const;
    virtual bool burnCD(const QString &imagePath, bool test) = 0;
    virtual bool isUnitReady() = 0;
    virtual bool readDiscStatus() = 0;
    virtual int lastError() const;
    // Why the last image could not be written to its file; none when it was, or when it
    // failed for another reason.
    const ETWriteFailure &imageWriteFailure() const { return m_imageWriteFailure; }
    virtual int actionMask() const = 0;
    // Probes isUnitReady every 5 seconds until it answers true or the seconds have passed.
    virtual bool waitReady(int seconds);
    // Probes readDiscStatus every second, emitting progress 12, 24, ..., until a disc is
    // there or the seconds have passed.
    virtual bool waitForDisc(int seconds);
    virtual bool isCancelled() const;
    virtual bool setCancelled(bool cancelled);
    virtual void debugDump();

    // The speed factors offered for a highest factor: 1, 2, then steps of 4, then the highest.
    static QList<int> speedListFor(int maximum);

    // The registry. The first use enumerates the recorders (which may take seconds).
    static void registerBurner(ETCDBurner *burner);
    static ETCDBurner *burner(unsigned index);
    static ETCDBurner *burnerByName(const QString &name);
    static QStringList *externalNames();
    static QString burnerListText();
    static void addBurnerText(const QString &line);

    // 0 until the first wait for a disc, then 2.
    static int discWaitMode();

    // Test-only: an empty registry; with `enumerate` the next use fills it anew from the
    // recorder backend (burners made by an earlier enumeration are deleted).
    static void resetRegistryForTests(bool enumerate);
    // Test-only: the clock and the sleep of the two waits (milliseconds); empty functions
    // restore the real ones.
    static void setWaitClockForTests(std::function<qint64()> now, std::function<void(int)> sleep);

public slots:
    void cancel();

signals:
    void beginBurn();
    void endBurn();
    void beginAction(uint action);
    void progress(int percent);
    void endAction(uint action);

protected:
    void setLastError(int code) { m_lastError = code; }
    void setImageWriteFailure(const ETWriteFailure &failure) { m_imageWriteFailure = failure; }
    // Fills the registry on its first use: the recorders found, then the image-file entry.
    static void fillRegistry();

private:

    bool m_cancelled = false;
    int m_lastError = NoError;
    ETWriteFailure m_imageWriteFailure;
};
