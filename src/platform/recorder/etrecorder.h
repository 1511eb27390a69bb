#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Images and recorders of the order CD, behind the program's own interface. The default
// backend builds images with libisofs and drives recorders with libburn; tests install a
// backend of their own. Nothing outside this folder includes those libraries.

// One ISO image being built: entries are added at the root, the file system is finished,
// then the image bytes are read out in order.
class ETRecorderImage
{
public:
    virtual ~ETRecorderImage() = default;
    // Adds a file or a folder with everything below it at the image root under its own name.
    // Names beginning with "." and special files (devices, pipes, sockets) are left out.
    virtual bool addEntry(const QString &absolutePath) = 0;
    // Finishes the file system: ISO 9660 level 3 with Joliet and Rock Ridge names.
    virtual bool finish(const QString &volumeId, const QString &publisher, const QString &application) = 0;
    // Bytes of the finished image.
    virtual qint64 size() const = 0;
    // Fills the buffer with the next `count` bytes of the image; false when they cannot be made.
    virtual bool read(char *buffer, qint64 count) = 0;
    virtual QString errorText() const = 0;
};

// What a recorder tells about itself when it is opened.
struct ETRecorderDriveInfo
{
    QString vendor;
    QString product;
    QString revision;
    quint32 bufferBytes = 0;
    bool canWrite = false;
    bool testWrite = false;
};

enum class ETRecorderDiscState { NoDisc, Blank, NotEmpty };

// One opened recorder; the drive stays reserved for this program while the object lives.
class ETRecorderDrive
{
public:
    // Progress of a write or verify: bytes done of the total.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    virtual ~ETRecorderDrive() = default;
    virtual ETRecorderDriveInfo info() const = 0;
    virtual bool underrunProtection(bool *supported, bool *enabled) = 0;
    virtual bool setUnderrunProtection(bool on) = 0;
    // Write speeds in KB/s.
    virtual bool speeds(quint32 *current, quint32 *maximum) = 0;
    virtual bool setWriteSpeed(quint32 kilobytesPerSecond) = 0;
    virtual bool isUnitReady() = 0;
    virtual ETRecorderDiscState discState() = 0;
    virtual bool calibrate() = 0;
    // Writes the image file as one data track; a test write only simulates it.
    virtual bool write(const QString &imagePath, bool test, const Progress &progress) = 0;
    virtual bool closeSession() = 0;
    // Reads the disc back and compares it with the image file; `differences` receives the
    // number of differing 2048-byte blocks.
    virtual bool verify(const QString &imagePath, const Progress &progress, qint64 *differences) = 0;
};

// The libraries behind the recorder interface.
class ETRecorderBackend
{
public:
    virtual ~ETRecorderBackend() = default;

    // The backend in use: libisofs and libburn, unless a test installed its own.
    static ETRecorderBackend *instance();
    // Test-only: installs a backend (not owned); null returns to the default one.
    static void setInstanceForTests(ETRecorderBackend *backend);

    // Version of the recording libraries, for the log and the CD's description file.
    virtual QString libraryVersion() const = 0;
    // Device paths ("/dev/sr0") of the recorders found. The first call scans the system,
    // which may take seconds; it is never made before the program's entry.
    virtual QStringList driveAddresses() = 0;
    // The opened drive, or null when it cannot be opened.
    virtual std::unique_ptr<ETRecorderDrive> openDrive(const QString &address) = 0;
    virtual std::unique_ptr<ETRecorderImage> createImage() = 0;
};
