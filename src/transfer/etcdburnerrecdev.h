#pragma once

#include "transfer/etcdburnerrecdevisoonly.h"

#include <memory>

class ETRecorderDrive;

// One CD recorder found by the recording library: writes an image onto a blank disc, closes
// the session, verifies the disc against the image and waits until the drive is ready.
// Its internal name is the device path ("/dev/sr0").
class ETCDBurnerRecDev : public ETCDBurnerRecDevIsoOnly
{
    Q_OBJECT

public:
    // Opens the drive; a usable one (it opens, can write and tells its speeds) registers.
    explicit ETCDBurnerRecDev(const QString &address);
    ~ETCDBurnerRecDev() override;

    // Finds the recorders and makes a burner for each; called once, on the registry's first use.
    static void enumerateDrives();
    // Test-only: deletes the burners of the last enumeration.
    static void deleteEnumeratedForTests();

    QString internalName() const override;
    QString externalName() const override;
    QString libraryName() const override;
    int maxSpeed() override;
    int currentSpeed() override;
    bool setSpeed(int factor) override;
    bool isBufferUnderrunProtectionSupported() override { return m_underrunSupported; }
    bool isBufferUnderrunProtectionEnabled() override { return m_underrunEnabled; }
    bool setBufferUnderrunProtection(bool on) override;
    unsigned bufferSizeKB() override { return m_bufferBytes / 1024; }
    bool isTestSupported() override { return m_testWrite; }
    bool buildIsoImage(const QString &sourceFolder, const QString &imagePath) override;
    bool isVirtual() const override { return false; }
    bool burnCD(const QString &imagePath, bool test) override;
    bool isUnitReady() override;
    bool readDiscStatus() override;
    int actionMask() const override;

    // KB/s of one speed factor when read back and when set.
    static constexpr unsigned ReadFactorKB = 176;
    static constexpr unsigned SetFactorKB = 177;

private:
    bool querySpeeds();
    void reportProgress(qint64 done, qint64 total);

    std::unique_ptr<ETRecorderDrive> m_drive;
    QString m_address;
    QString m_vendor;
    QString m_product;
    QString m_revision;
    unsigned m_bufferBytes = 0;
    unsigned m_currentSpeedKB = 0;
    unsigned m_maxSpeedKB = 0;
    bool m_underrunSupported = false;
    bool m_underrunEnabled = false;
    bool m_testWrite = false;
    bool m_discNotEmpty = false;
};
