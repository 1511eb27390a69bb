/*
 * Joins the libburn and libisofs functions into one default backend and decides which backend
 * instance() hands out: an installed test backend first, otherwise the default, built on first
 * use. Only the drive list is kept between calls; the other calls pass straight through.
 */
#include "platform/recorder/etrecorder.h"

#include "platform/recorder/etrecorderlibraries.h"

#include <QMutex>

namespace {

class ETRecorderDefaultBackend : public ETRecorderBackend
{
public:
    QString libraryVersion() const override
    {
        return QStringLiteral("libburn %1, libisofs %2").arg(etRecorderLibburnVersion(), etRecorderIsofsVersion());
    }

    QStringList driveAddresses() override
    {
        // Scanning takes seconds and touches every optical drive: once per run, on demand.
        QMutexLocker lock(&m_mutex);
        // An empty list counts as scanned too, so a recorder attached later is not found in the
        // same run.
        if (!m_scanned) {
            m_addresses = etRecorderLibburnDriveAddresses();
            m_scanned = true;
        }
        return m_addresses;
    }

    std::unique_ptr<ETRecorderDrive> openDrive(const QString &address) override
    {
        return etRecorderOpenLibburnDrive(address);
    }

    std::unique_ptr<ETRecorderImage> createImage() override { return etRecorderCreateIsofsImage(); }

private:
    QMutex m_mutex;
    bool m_scanned = false;
    QStringList m_addresses;
};

// Must outlive its use here, or be replaced by null first.
ETRecorderBackend *etRecorderTestBackend = nullptr;

} // namespace

ETRecorderBackend *ETRecorderBackend::instance()
{
    if (etRecorderTestBackend)
        return etRecorderTestBackend;
    static ETRecorderDefaultBackend backend;
    return &backend;
}

void ETRecorderBackend::setInstanceForTests(ETRecorderBackend *backend)
{
    etRecorderTestBackend = backend;
}
