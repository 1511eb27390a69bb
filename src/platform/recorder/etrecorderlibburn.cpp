// The only file that includes libburn.
#include <libburn/libburn.h>

// libburn puts its C declarations into this namespace when compiled as C++.
using namespace burn;

#include "platform/recorder/etrecorderlibraries.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <cstring>

namespace {

bool etLibburnStarted()
{
    // Runs once, even with several threads calling; a failed start is remembered and not tried
    // again.
    static const bool started = [] {
        if (!burn_initialize())
            return false;
        char never[] = "NEVER";
        char print[] = "SORRY";
        char prefix[] = "libburn: ";
        // No message is queued for the program to collect; those of severity SORRY and above go to
        // stderr with the prefix.
        burn_msgs_set_severities(never, print, prefix);
        return true;
    }();
    return started;
}

class ETRecorderLibburnDrive : public ETRecorderDrive
{
public:
    // Takes over the info array of a drive that is already grabbed; the destructor gives both
    // back.
    explicit ETRecorderLibburnDrive(burn_drive_info *infos)
        : m_infos(infos)
        , m_drive(infos[0].drive)
    {
        // Underrun protection starts switched on wherever the drive supports it. m_underrun is
        // still false during this call, so only `supported` tells anything here.
        bool supported = false;
        bool enabled = false;
        underrunProtection(&supported, &enabled);
        m_underrun = supported;
    }

    ~ETRecorderLibburnDrive() override
    {
        // The release comes first because freeing the array also gives up the drive that m_drive
        // points to. The 0 means the disc is not ejected.
        burn_drive_release(m_drive, 0);
        burn_drive_info_free(m_infos);
    }

    ETRecorderDriveInfo info() const override
    {
        const burn_drive_info &info = m_infos[0];
        ETRecorderDriveInfo result;
        // strnlen keeps the read inside the fixed array even when the text fills it without a
        // terminator.
        result.vendor = QString::fromLatin1(info.vendor, int(strnlen(info.vendor, sizeof info.vendor)));
        result.product = QString::fromLatin1(info.product, int(strnlen(info.product, sizeof info.product)));
        result.revision = QString::fromLatin1(info.revision, int(strnlen(info.revision, sizeof info.revision)));
        // libburn counts the buffer in KiB: 2048 becomes 2097152 bytes.
        result.bufferBytes = info.buffer_size > 0 ? quint32(info.buffer_size) * 1024 : 0;
        result.canWrite = info.write_cdr || info.write_cdrw || info.write_dvdr || info.write_dvdram;
        result.testWrite = info.write_simulate;
        return result;
    }

    bool underrunProtection(bool *supported, bool *enabled) override
    {
        // Support is found by trying the setting on a throwaway options object; nothing is changed
        // on the drive.
        burn_write_opts *options = burn_write_opts_new(m_drive);
        if (!options)
            return false;
        *supported = burn_write_opts_set_underrun_proof(options, 1) == 1;
        *enabled = *supported && m_underrun;
        burn_write_opts_free(options);
        return true;
    }

    bool setUnderrunProtection(bool on) override
    {
        // Only noted here; write() puts it into its options.
        m_underrun = on;
        return true;
    }

    bool speeds(quint32 *current, quint32 *maximum) override
    {
        // A speed set earlier is capped at what the drive offers: with 7056 as the maximum, a set
        // speed of 10000 is reported as 7056, and no set speed as 7056 too.
        const int fastest = burn_drive_get_write_speed(m_drive);
        if (fastest <= 0)
            return false;
        *maximum = quint32(fastest);
        *current = m_speed > 0 ? qMin(m_speed, *maximum) : *maximum;
        return true;
    }

    bool setWriteSpeed(quint32 kilobytesPerSecond) override
    {
        // The 0 is the read speed and stands for the fastest. The write speed is also kept, for
        // speeds() to report.
        burn_drive_set_speed(m_drive, 0, int(kilobytesPerSecond));
        m_speed = kilobytesPerSecond;
        return true;
    }

    // Idle means that libburn has no operation running on the drive; it does not tell whether a
    // disc is in it.
    bool isUnitReady() override { return burn_drive_get_status(m_drive, nullptr) == BURN_DRIVE_IDLE; }

    ETRecorderDiscState discState() override
    {
        // Asked again up to 50 times, 100 ms apart, so this call can block for about five seconds.
        burn_disc_status status = burn_disc_get_status(m_drive);
        // A drive still loading a disc answers "unready" for a few moments.
        for (int i = 0; status == BURN_DISC_UNREADY && i < 50; ++i) {
            QThread::msleep(100);
            status = burn_disc_get_status(m_drive);
        }
        switch (status) {
        case BURN_DISC_BLANK:
            return ETRecorderDiscState::Blank;
        // BURN_DISC_EMPTY means no disc in the drive, not a disc without data. A drive still
        // unready after the wait is treated the same.
        case BURN_DISC_EMPTY:
        case BURN_DISC_UNREADY:
            return ETRecorderDiscState::NoDisc;
        // Appendable, full and unsuitable discs all end up here, so only a blank one counts as
        // writable.
        default:
            return ETRecorderDiscState::NotEmpty;
        }
    }

    // The laser calibration is part of libburn's write: it is asked for here and done there.
    bool calibrate() override
    {
        m_calibrate = true;
        return true;
    }

    // Blocks until the drive is idle again. The data runs from the file source through the fifo
    // into the track, which sits in one session of one disc.
    bool write(const QString &imagePath, bool test, const Progress &progress) override
    {
        // Cleared first, so that closeSession() cannot report an earlier success after this write
        // fails.
        m_wroteWell = false;
        const QByteArray path = QFile::encodeName(imagePath);
        burn_source *file = burn_file_source_new(path.constData(), nullptr);
        if (!file)
            return false;
        // A 4 MB buffer between the image file and the drive.
        burn_source *fifo = burn_fifo_source_new(file, 2048, 2048, 0);
        // The fifo holds its own reference to the file source; this only drops ours. The same goes
        // for the fifo once the track has it.
        burn_source_free(file);
        if (!fifo)
            return false;

        burn_disc *disc = burn_disc_create();
        burn_session *session = burn_session_create();
        burn_track *track = burn_track_create();
        burn_disc_add_session(disc, session, BURN_POS_END);
        // The 1 pads the last sector with zeros: an image of 5000 bytes takes three sectors, the
        // last one with 1144 bytes of padding.
        burn_track_define_data(track, 0, 0, 1, BURN_MODE1);
        const bool sourceSet = burn_track_set_source(track, fifo) == BURN_SOURCE_OK;
        burn_source_free(fifo);
        burn_session_add_track(session, track, BURN_POS_END);

        burn_write_opts *options = burn_write_opts_new(m_drive);
        burn_write_opts_set_perform_opc(options, m_calibrate ? 1 : 0);
        burn_write_opts_set_simulate(options, test ? 1 : 0);
        burn_write_opts_set_underrun_proof(options, m_underrun ? 1 : 0);
        // A single session, closed at the end of the write.
        burn_write_opts_set_multi(options, 0);
        char reasons[BURN_REASONS_LEN];
        // Picks a write type that suits the drive and disc and stores it in the options. Without
        // one, or without a source, nothing is written and the clean-up below still runs.
        const bool writable =
            sourceSet && burn_write_opts_auto_write_type(options, disc, reasons, 0) != BURN_WRITE_NONE;
        if (writable) {
            // Only starts the write, which goes on in a thread of libburn. The options and the
            // disc must stay alive until the drive is idle.
            burn_disc_write(options, disc);
            while (burn_drive_get_status(m_drive, nullptr) == BURN_DRIVE_SPAWNING)
                QThread::msleep(100);
            burn_progress state;
            // Polled twice a second, so the last progress reported may fall short of the total.
            // Sector 1000 is reported as 2048000 bytes.
            while (burn_drive_get_status(m_drive, &state) != BURN_DRIVE_IDLE) {
                if (progress && state.sectors > 0)
                    progress(qint64(state.sector) * 2048, qint64(state.sectors) * 2048);
                QThread::msleep(500);
            }
            // The outcome is settled only once the drive is idle.
            m_wroteWell = burn_drive_wrote_well(m_drive) == 1;
        }
        burn_write_opts_free(options);
        burn_track_free(track);
        burn_session_free(session);
        burn_disc_free(disc);
        // A calibration request holds for one write.
        m_calibrate = false;
        return m_wroteWell;
    }

    // Without multi-session the write closes the session itself.
    bool closeSession() override { return m_wroteWell; }

    // True means that everything could be read, not that it matched: the caller must look at
    // `differences` as well. An unreadable stretch ends the comparison with false.
    bool verify(const QString &imagePath, const Progress &progress, qint64 *differences) override
    {
        *differences = 0;
        QFile image(imagePath);
        if (!image.open(QIODevice::ReadOnly))
            return false;
        // After a write libburn must look at the medium again before it can read what is there
        // now.
        burn_drive_re_assess(m_drive, 0);
        const qint64 total = image.size();
        constexpr qint64 chunk = 32768;
        QByteArray expected(chunk, Qt::Uninitialized);
        QByteArray onDisc(chunk, Qt::Uninitialized);
        for (qint64 offset = 0; offset < total; offset += chunk) {
            // An image of 70000 bytes is read as 32768, 32768 and 4464 bytes; the last piece is
            // compared as blocks of 2048, 2048 and 368, so padding on the disc is not compared.
            const qint64 wanted = qMin(chunk, total - offset);
            if (image.read(expected.data(), wanted) != wanted)
                return false;
            off_t got = 0;
            if (burn_read_data(m_drive, off_t(offset), onDisc.data(), off_t(wanted), &got, 0) != 1 || got != wanted)
                return false;
            for (qint64 block = 0; block < wanted; block += 2048) {
                const qint64 length = qMin<qint64>(2048, wanted - block);
                if (std::memcmp(expected.constData() + block, onDisc.constData() + block, size_t(length)) != 0)
                    ++*differences;
            }
            if (progress)
                progress(offset + wanted, total);
        }
        return true;
    }

private:
    // Owned; m_drive is the drive of its first entry.
    burn_drive_info *m_infos;
    burn_drive *m_drive;
    // 0 until a speed is set.
    quint32 m_speed = 0;
    bool m_underrun = false;
    bool m_calibrate = false;
    bool m_wroteWell = false;
};

} // namespace

QStringList etRecorderLibburnDriveAddresses()
{
    // Stays empty both when no drive is found and when libburn does not start.
    QStringList addresses;
    if (!etLibburnStarted())
        return addresses;
    // The first call of burn_drive_scan starts a thread that later writes the array and the
    // count through the pointers it was given; it must be called until it answers nonzero.
    // The storage lives as long as the program, so that no scan ever writes into a stack
    // frame that is gone, and one scan at a time uses it.
    static QMutex scanMutex;
    static burn_drive_info *infos = nullptr;
    static unsigned int count = 0;
    QMutexLocker lock(&scanMutex);
    int scanned = 0;
    while ((scanned = burn_drive_scan(&infos, &count)) == 0)
        QThread::msleep(10);
    if (scanned > 0 && infos) {
        for (unsigned int i = 0; i < count; ++i) {
            char address[BURN_DRIVE_ADR_LEN] = {};
            if (burn_drive_get_adr(&infos[i], address) > 0)
                addresses.append(QFile::decodeName(address));
        }
    }
    // Frees the drives too: they stay unlocked until one is opened, and the next scan runs.
    if (infos)
        burn_drive_info_free(infos);
    // Reset so that the next scan does not start from, or free again, an array that is gone.
    infos = nullptr;
    count = 0;
    return addresses;
}

std::unique_ptr<ETRecorderDrive> etRecorderOpenLibburnDrive(const QString &address)
{
    if (!etLibburnStarted())
        return nullptr;
    QByteArray path = QFile::encodeName(address);
    burn_drive_info *infos = nullptr;
    // Addresses just this one drive and reserves it; the 1 lets it load its tray. libburn takes
    // the path as a writable buffer, hence data().
    if (burn_drive_scan_and_grab(&infos, path.data(), 1) != 1 || !infos)
        return nullptr;
    return std::make_unique<ETRecorderLibburnDrive>(infos);
}

QString etRecorderLibburnVersion()
{
    int major = 0;
    int minor = 0;
    int micro = 0;
    burn_version(&major, &minor, &micro);
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(micro);
}
