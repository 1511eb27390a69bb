#pragma once

#include "core/etthread.h"
#include "transfer/etnetworking.h"

#include <QString>

// One download of a file for the photo-product editor in a worker thread: the source
// address is fetched through a connection of the order protocol client into the target,
// a path inside the per-user data directory. The connection's progress (0 to 90) is
// passed on with ProgressOffset added, so that the download fills 10 to 100 of a progress
// bar; the result is true when the transfer ended without error.
//
// Only http and https addresses are fetched (the client checks certificates and follows
// redirects to https only), and only into a file whose name matches [A-Za-z0-9._-]{1,64}
// and whose folder lies inside the per-user data directory; anything else is refused
// before a connection is made.
class ETPhotoFunDownloadThread : public ETThread
{
    Q_OBJECT

public:
    static constexpr int ProgressOffset = 10;
    static constexpr int ProgressSteps = 90;

    // The target is relative to the per-user data directory, or an absolute path inside it.
    ETPhotoFunDownloadThread(const QString &source, const QString &target);

    QString source() const { return m_source; }
    QString target() const { return m_target; }
    // The file the target names, or empty when the target is refused.
    QString targetFile() const;
    // The transfer code of the last run; -1 when the run was refused before a connection.
    int transferCode() const { return m_transferCode; }

signals:
    void progress(int step);

public slots:
    void receive_progress(int step);

protected:
    void run() override;

private:
    QString m_source;
    QString m_target;
    // Taken by the constructor: the worker reads no settings object.
    ETNetworkingSettings m_network;
    int m_transferCode = -1;
};
