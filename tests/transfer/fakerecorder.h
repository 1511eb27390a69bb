/*
 * Answers the recorder interfaces from prepared data, so that burning code runs without a drive. A
 * test fills Backend's drives by address; openDrive hands out a Drive with a copy of that setup
 * and a pointer to the address's log, where the calls are noted. Images come from the real backend
 * if one is given, else they are fakes that note their use in the Backend's lists. The Backend has
 * to outlive its drives and fake images, which point into it.
 */
#pragma once

#include "platform/recorder/etrecorder.h"

#include <QMap>
#include <QStringList>

#include <memory>

// A recorder backend for the burner tests: drives described by the test, images either made
// by the real libraries or faked with a given size.
namespace FakeRecorder {

// Copied when a drive is opened: later changes reach only drives opened afterwards.
struct DriveSetup
{
    bool opens = true;
    ETRecorderDriveInfo info{QStringLiteral("  LUMO  "), QStringLiteral("Writer   52x"), QStringLiteral("1.0"),
                             2 * 1024 * 1024, true, true};
    quint32 currentKB = 1408;
    quint32 maximumKB = 1408;
    bool speedsAnswer = true;
    // Disc states answered one after another; the last one repeats.
    QList<ETRecorderDiscState> discStates{ETRecorderDiscState::Blank};
    bool writeSucceeds = true;
    // Handed out by verify, which itself returns true even when there are differences.
    qint64 differences = 0;
    // isUnitReady answers false this many times first.
    int busyProbes = 0;
};

// Kept per address, not per opened drive: the probe counts run on when a drive is opened again, so
// busyProbes and discStates do not start over.
struct DriveLog
{
    // Holds calibrate, write, close and verify in the order they came; speed changes and probes go
    // to the other fields.
    QStringList calls;
    quint32 setSpeedKB = 0;
    int readyProbes = 0;
    int discProbes = 0;
    bool lastWriteWasTest = false;
};

class Drive : public ETRecorderDrive
{
public:
    Drive(const DriveSetup &setup, DriveLog *log) : m_setup(setup), m_log(log) {}
    ETRecorderDriveInfo info() const override { return m_setup.info; }
    bool underrunProtection(bool *supported, bool *enabled) override
    {
        *supported = true;
        *enabled = m_underrun;
        return true;
    }
    bool setUnderrunProtection(bool on) override
    {
        m_underrun = on;
        return true;
    }
    bool speeds(quint32 *current, quint32 *maximum) override
    {
        *current = m_setup.currentKB;
        *maximum = m_setup.maximumKB;
        // Both values are filled in even when the answer is false.
        return m_setup.speedsAnswer;
    }
    bool setWriteSpeed(quint32 kb) override
    {
        m_log->setSpeedKB = kb;
        return true;
    }
    // With busyProbes at 2, the first two calls count to 1 and 2 and answer false; the third
    // answers true.
    bool isUnitReady() override { return ++m_log->readyProbes > m_setup.busyProbes; }
    ETRecorderDiscState discState() override
    {
        // With three states, probes 0, 1 and 2 give each in turn and later ones stay at index 2.
        // The list needs at least one state, or the index becomes -1.
        const int index = qMin(m_log->discProbes++, int(m_setup.discStates.size()) - 1);
        return m_setup.discStates.at(index);
    }
    bool calibrate() override
    {
        m_log->calls << QStringLiteral("calibrate");
        return true;
    }
    bool write(const QString &, bool test, const Progress &progress) override
    {
        m_log->calls << QStringLiteral("write");
        m_log->lastWriteWasTest = test;
        if (progress) {
            // The first report has a total of 0, which a caller working out a percentage must not
            // divide by.
            progress(0, 0);
            progress(50, 100);
            progress(100, 100);
        }
        // A failure comes only after progress has reached 100 of 100.
        return m_setup.writeSucceeds;
    }
    bool closeSession() override
    {
        m_log->calls << QStringLiteral("close");
        return true;
    }
    bool verify(const QString &, const Progress &, qint64 *differences) override
    {
        m_log->calls << QStringLiteral("verify");
        *differences = m_setup.differences;
        return true;
    }

private:
    DriveSetup m_setup;
    DriveLog *m_log;
    bool m_underrun = true;
};

// An image of a given size whose bytes count up; records what was added and read.
class Image : public ETRecorderImage
{
public:
    Image(qint64 size, QStringList *added, QList<qint64> *reads) : m_size(size), m_added(added), m_reads(reads) {}
    bool addEntry(const QString &path) override
    {
        // The path is noted even when its ending makes the call refuse it.
        m_added->append(path);
        return !path.endsWith(QStringLiteral("unaddable"));
    }
    // The assignment also gives the return value true; until then size() answers 0.
    bool finish(const QString &, const QString &, const QString &) override { return m_finished = true; }
    qint64 size() const override { return m_finished ? m_size : 0; }
    bool read(char *buffer, qint64 count) override
    {
        m_reads->append(count);
        // The value follows the position in the whole image, so the bytes do not depend on how
        // reads are split: offset 255 gives 255, offset 256 gives 0 again.
        for (qint64 i = 0; i < count; ++i)
            buffer[i] = char((m_position + i) & 0xff);
        m_position += count;
        return true;
    }
    QString errorText() const override { return QStringLiteral("fake failure"); }

private:
    qint64 m_size;
    QStringList *m_added;
    QList<qint64> *m_reads;
    qint64 m_position = 0;
    bool m_finished = false;
};

class Backend : public ETRecorderBackend
{
public:
    // With `real` the images come from that backend; otherwise fake images of imageSize.
    explicit Backend(ETRecorderBackend *real = nullptr) : m_real(real) {}

    QString libraryVersion() const override { return QStringLiteral("fake 1.0"); }
    QStringList driveAddresses() override
    {
        ++scans;
        // A QMap returns its keys sorted, so drives are listed by address and not in the order
        // they were added.
        return drives.keys();
    }
    std::unique_ptr<ETRecorderDrive> openDrive(const QString &address) override
    {
        if (!drives.contains(address) || !drives.value(address).opens)
            return nullptr;
        // The first opening creates the log entry; later ones continue it.
        return std::make_unique<Drive>(drives.value(address), &logs[address]);
    }
    std::unique_ptr<ETRecorderImage> createImage() override
    {
        // Real images bypass imageSize, added and reads.
        if (m_real)
            return m_real->createImage();
        return std::make_unique<Image>(imageSize, &added, &reads);
    }

    QMap<QString, DriveSetup> drives;
    QMap<QString, DriveLog> logs;
    int scans = 0;
    qint64 imageSize = 0;
    QStringList added;
    QList<qint64> reads;

private:
    ETRecorderBackend *m_real;
};

} // namespace FakeRecorder
