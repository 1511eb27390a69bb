/*
 * Runs one recorder through the drive object that ETRecorderBackend opens. The constructor reads
 * the drive's abilities and registers the burner only when each step succeeded; enumerateDrives()
 * makes one such object per address. burnCD() then goes through calibration, writing, closing the
 * session, verifying and a last wait, announcing each step by beginAction() and endAction() and
 * leaving the reason for a failure in the last error. Speeds are held in KB/s and turned into
 * factors only where callers ask or set them.
 */
#include "transfer/etcdburnerrecdev.h"

#include "core/etlogging.h"
#include "platform/recorder/etrecorder.h"

#include <QDebug>

#include <vector>

namespace {

// Owns the enumerated burners, including those whose drive could not be used and which therefore
// never registered.
std::vector<std::unique_ptr<ETCDBurnerRecDev>> &etRecDevEnumerated()
{
    static std::vector<std::unique_ptr<ETCDBurnerRecDev>> burners;
    return burners;
}

} // namespace

ETCDBurnerRecDev::ETCDBurnerRecDev(const QString &address)
    : ETCDBurnerRecDevIsoOnly(Unregistered::Tag)
    , m_address(address)
{
    // Set ahead of the work, so that an early return has a reason: a drive that opens but does not
    // tell its speeds also ends with this one.
    setLastError(DriveNotOpened);
    m_drive = ETRecorderBackend::instance()->openDrive(address);
    if (!m_drive)
        return;
    const ETRecorderDriveInfo info = m_drive->info();
    m_testWrite = info.testWrite;
    if (!info.canWrite) {
        setLastError(DriveCannotWrite);
        return;
    }
    m_vendor = info.vendor.simplified();
    m_product = info.product.simplified();
    m_revision = info.revision.simplified();
    m_bufferBytes = info.bufferBytes;
    bool supported = false;
    bool enabled = false;
    // The members keep their false defaults when the drive does not answer.
    if (m_drive->underrunProtection(&supported, &enabled)) {
        m_underrunSupported = supported;
        m_underrunEnabled = enabled;
    }
    if (!querySpeeds())
        return;
    setLastError(NoError);
    registerBurner(this);
}

// Defaulted here because the header only declares ETRecorderDrive, and the unique_ptr needs the
// whole type to delete it.
ETCDBurnerRecDev::~ETCDBurnerRecDev() = default;

void ETCDBurnerRecDev::enumerateDrives()
{
    ETRecorderBackend *backend = ETRecorderBackend::instance();
    qCDebug(lumoTransfer).noquote() << "Recording library" << backend->libraryVersion();
    const QStringList addresses = backend->driveAddresses();
    qCDebug(lumoTransfer).noquote() << addresses.size() << "Brenner gefunden";
    for (const QString &address : addresses)
        etRecDevEnumerated().push_back(std::make_unique<ETCDBurnerRecDev>(address));
}

void ETCDBurnerRecDev::deleteEnumeratedForTests()
{
    etRecDevEnumerated().clear();
}

QString ETCDBurnerRecDev::internalName() const
{
    return m_address;
}

QString ETCDBurnerRecDev::externalName() const
{
    return m_vendor + QLatin1Char(' ') + m_product + QStringLiteral(" (") + m_revision + QLatin1Char(')');
}

QString ETCDBurnerRecDev::libraryName() const
{
    return ETRecorderBackend::instance()->libraryVersion();
}

// Stores both speeds or neither: after a failed query the callers go on with the last values
// known.
bool ETCDBurnerRecDev::querySpeeds()
{
    quint32 current = 0;
    quint32 maximum = 0;
    if (!m_drive || !m_drive->speeds(&current, &maximum))
        return false;
    m_currentSpeedKB = current;
    m_maxSpeedKB = maximum;
    return true;
}

int ETCDBurnerRecDev::maxSpeed()
{
    querySpeeds();
    // Whole factors, rounded down: 8467 KB/s / 176 gives 48.
    return int(m_maxSpeedKB / ReadFactorKB);
}

int ETCDBurnerRecDev::currentSpeed()
{
    querySpeeds();
    return int(m_currentSpeedKB / ReadFactorKB);
}

bool ETCDBurnerRecDev::setSpeed(int factor)
{
    querySpeeds();
    // A negative factor counts as 0. With a maximum of 8467 KB/s, factor 24 asks for 4248, while
    // 48 would be 8496 and is cut to 8467.
    unsigned wanted = unsigned(qMax(factor, 0)) * SetFactorKB;
    if (wanted > m_maxSpeedKB)
        wanted = m_maxSpeedKB;
    return m_drive && m_drive->setWriteSpeed(wanted);
}

bool ETCDBurnerRecDev::setBufferUnderrunProtection(bool on)
{
    if (!m_underrunSupported || !m_drive || !m_drive->setUnderrunProtection(on))
        return false;
    // Noted only after the drive took the setting, so that the flag never runs ahead of it.
    m_underrunEnabled = on;
    return true;
}

bool ETCDBurnerRecDev::buildIsoImage(const QString &sourceFolder, const QString &imagePath)
{
    qCDebug(lumoTransfer).noquote() << "ETCDBurnerRecDev::buildIsoImage(" + sourceFolder + ", " + imagePath + ")";
    return writeIsoImage(sourceFolder, imagePath);
}

bool ETCDBurnerRecDev::isUnitReady()
{
    return m_drive && m_drive->isUnitReady();
}

bool ETCDBurnerRecDev::readDiscStatus()
{
    if (!m_drive)
        return false;
    const ETRecorderDiscState state = m_drive->discState();
    // Kept for burnCD(), which refuses a disc that is not empty. The return value tells only
    // whether there is a disc, not whether it is blank.
    m_discNotEmpty = state == ETRecorderDiscState::NotEmpty;
    return state != ETRecorderDiscState::NoDisc;
}

int ETCDBurnerRecDev::actionMask() const
{
    // WriteImage is announced by the inherited image building, the others by burnCD(); a test burn
    // leaves CloseSession out although the mask names it.
    return WriteImage | Calibrate | WriteDisc | CloseSession | Verify | Finalise;
}

void ETCDBurnerRecDev::reportProgress(qint64 done, qint64 total)
{
    // A total of 0 has no percentage and would divide by zero. Multiplying first keeps the
    // fraction: 350 of 700 gives 50, where dividing first would give 0.
    if (total != 0)
        emit progress(int(done * 100 / total));
}

bool ETCDBurnerRecDev::burnCD(const QString &imagePath, bool test)
{
    setLastError(NoError);
    qCDebug(lumoTransfer).noquote() << "Recording library" << ETRecorderBackend::instance()->libraryVersion();
    qCDebug(lumoTransfer).noquote() << "ETCDBurnerRecDev::burnCD(" + imagePath + ", "
                                           + (test ? QStringLiteral("true") : QStringLiteral("false")) + ")";
    if (!m_drive) {
        setLastError(DriveNotOpened);
        return false;
    }
    // Refused before beginBurn(), so that the receiver hears nothing of a burn that cannot start.
    if (test && !m_testWrite) {
        setLastError(TestNotSupported);
        return false;
    }
    emit beginBurn();
    if (!waitForDisc(20)) {
        setLastError(NoDiscReady);
        return false;
    }
    if (m_discNotEmpty) {
        qWarning("disc not empty - abort");
        setLastError(DiscNotEmpty);
        return false;
    }
    // Serves both writing and verifying; the receiver tells their percentages apart by the action
    // begun last.
    const ETRecorderDrive::Progress onProgress = [this](qint64 done, qint64 total) { reportProgress(done, total); };

    emit beginAction(Calibrate);
    if (!m_drive->calibrate()) {
        setLastError(WriteFailed);
        // As with the later failures, neither endAction() nor endBurn() follows: callers must go
        // by the return value and the last error.
        return false;
    }
    emit endAction(Calibrate);

    emit beginAction(WriteDisc);
    if (!m_drive->write(imagePath, test, onProgress)) {
        setLastError(WriteFailed);
        return false;
    }
    emit endAction(WriteDisc);

    if (!test) {
        qCDebug(lumoTransfer, "ETCDBurnerRecDev::burnCD() - calling closeSession");
        emit beginAction(CloseSession);
        if (!m_drive->closeSession()) {
            setLastError(WriteFailed);
            return false;
        }
        emit endAction(CloseSession);
    }

    emit beginAction(Verify);
    qint64 differences = 0;
    // The comparison has to run to its end and also count no difference; either one missing fails
    // the burn.
    if (!m_drive->verify(imagePath, onProgress, &differences) || differences != 0) {
        setLastError(VerifyFailed);
        return false;
    }
    emit endAction(Verify);

    emit beginAction(Finalise);
    // The disc is verified by now, so the outcome of this wait does not change the result.
    waitReady(120);
    emit endAction(Finalise);
    emit endBurn();
    return true;
}
