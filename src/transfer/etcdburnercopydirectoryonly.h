#pragma once

#include "transfer/etcdburner.h"

// A debugging aid: "burns" the CD content by copying it into a folder. Made like the other
// burners but never registered, so the user is never offered it.
class ETCDBurnerCopyDirectoryOnly : public ETCDBurner
{
    Q_OBJECT

public:
    ETCDBurnerCopyDirectoryOnly();

    QString internalName() const override;
    QString externalName() const override;
    QString libraryName() const override;
    int maxSpeed() override { return 0; }
    int currentSpeed() override { return 0; }
    bool setSpeed(int) override { return true; }
    bool isBufferUnderrunProtectionSupported() override { return false; }
    bool isBufferUnderrunProtectionEnabled() override { return false; }
    bool setBufferUnderrunProtection(bool) override { return false; }
    unsigned bufferSizeKB() override { return 0; }
    bool isTestSupported() override { return false; }
    // Copies the folder into the target (a target ending in ".iso" loses that suffix). An
    // existing target is replaced only when it is empty or an earlier copy of this burner.
    bool buildIsoImage(const QString &sourceFolder, const QString &targetPath) override;
    bool isVirtual() const override { return true; }
    bool burnCD(const QString &, bool) override { return true; }
    bool isUnitReady() override { return true; }
    bool readDiscStatus() override { return true; }
    int actionMask() const override { return WriteImage; }

    // The file that marks a folder as this burner's copy.
    static QString markerFileName();
};
