#pragma once

#include "transfer/etcdburner.h"

// The entry "ISO-Datei erzeugen": builds the ISO image file of the CD content and writes no
// disc. The recorder burner inherits its image building.
class ETCDBurnerRecDevIsoOnly : public ETCDBurner
{
    Q_OBJECT

public:
    // The image-file entry, registered.
    ETCDBurnerRecDevIsoOnly();

    // The registry's image-file entry; asking for it fills the registry.
    static ETCDBurnerRecDevIsoOnly *isoOnlyBurner();
    // The entry itself, made (and registered) on first use.
    static ETCDBurnerRecDevIsoOnly *isoOnlyInstance();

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
    bool buildIsoImage(const QString &sourceFolder, const QString &imagePath) override;
    bool isVirtual() const override { return true; }
    bool burnCD(const QString &, bool) override { return true; }
    bool isUnitReady() override { return true; }
    bool readDiscStatus() override { return true; }
    int actionMask() const override { return WriteImage; }

    // Builds the image of the folder's entries (names beginning with "." left out) into the
    // file, which is replaced. The file must lie outside the folder; a failed build leaves
    // no file behind.
    virtual bool writeIsoImage(const QString &sourceFolder, const QString &imagePath);

    // The size of the chunks the image is copied out in.
    static constexpr qint64 ChunkSize = 1024 * 1024;

protected:
    enum class Unregistered { Tag };
    // The base part of a recorder burner: registers nothing.
    explicit ETCDBurnerRecDevIsoOnly(Unregistered);
};
