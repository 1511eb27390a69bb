/*
 * Fetches one file over http or https into the user's data directory. A run checks the address,
 * the target name, the real folder and a cancellation in turn, and a stop at one of these leaves
 * the result false and the code at -1. Only then is a connection made, whose progress and
 * cancelling are wired directly because the transfer blocks the run until it ends.
 */
#include "editor/etphotofundownloadthread.h"

#include "core/etplatformindependent.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcurl.h"
#include "transfer/etproductdownloadjob.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace {

// Whether the path lies below the folder, both taken without "." and ".." parts.
bool downloadThreadInside(const QString &path, const QString &folder)
{
    const QString base = QDir::cleanPath(folder);
    // The added slash keeps a sibling out: "/data2/a" starts with "/data" but not with "/data/".
    // The folder itself does not count as inside either.
    return !base.isEmpty() && path.startsWith(base + QLatin1Char('/'));
}

} // namespace

ETPhotoFunDownloadThread::ETPhotoFunDownloadThread(const QString &source, const QString &target)
    : m_source(source)
    , m_target(target)
    , m_network(ETNetworkingSettings::current())
{
}

QString ETPhotoFunDownloadThread::targetFile() const
{
    const QString userData = ETPlatformIndependent::userDataDirectory();
    // A target naming a folder is no file name.
    if (userData.isEmpty() || m_target.isEmpty() || m_target.endsWith(QLatin1Char('/')))
        return QString();
    // An absolute target passes through absoluteFilePath unchanged, and ".." is resolved before
    // the check, so "a/../../b" is seen outside.
    const QString path = QDir::cleanPath(QDir(userData).absoluteFilePath(m_target));
    if (!downloadThreadInside(path, userData))
        return QString();
    if (!ETProductDownloadJob::isSafeFileName(QFileInfo(path).fileName()))
        return QString();
    return path;
}

void ETPhotoFunDownloadThread::receive_progress(int step)
{
    emit progress(step + ProgressOffset);
}

void ETPhotoFunDownloadThread::run()
{
    setResult(false);
    m_transferCode = -1;
    const QUrl url(m_source, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        qWarning().noquote() << QStringLiteral("ETPhotoFunDownloadThread: %1 wird nicht geladen, nur http und https")
                                    .arg(url.toDisplayString(QUrl::RemoveUserInfo));
        return;
    }
    const QString path = targetFile();
    if (path.isEmpty()) {
        qWarning().noquote() << QStringLiteral("ETPhotoFunDownloadThread: das Ziel \"%1\" ist nicht erlaubt")
                                    .arg(m_target);
        return;
    }
    // The folder must really lie inside the data directory, links resolved.
    const QFileInfo file(path);
    // The folder is made first because canonicalFilePath is empty for a missing path. The "/x"
    // stands for a file, so the data directory itself is accepted as the folder.
    if (!QDir().mkpath(file.absolutePath())
        || !downloadThreadInside(QFileInfo(file.absolutePath()).canonicalFilePath() + QStringLiteral("/x"),
                                 QFileInfo(ETPlatformIndependent::userDataDirectory()).canonicalFilePath())) {
        qWarning().noquote() << QStringLiteral("ETPhotoFunDownloadThread: der Ordner von \"%1\" ist nicht erlaubt")
                                    .arg(m_target);
        return;
    }
    if (isCancelled())
        return;

    std::unique_ptr<ETNetworkingCurl> connection(ETNetworking::createCurlConnection(m_source, m_network));
    connection->enableProgress(ProgressSteps);
    connect(connection.get(), &ETNetworkingCurl::progress, this, &ETPhotoFunDownloadThread::receive_progress,
            Qt::DirectConnection);
    ETNetworkingCurl *raw = connection.get();
    const QMetaObject::Connection cancelling =
        connect(this, &ETThread::threadCancelled, raw, [raw] { raw->cancel(); }, Qt::DirectConnection);
    // A cancellation that came before the connect above reached nobody, so it is asked for once
    // more.
    if (isCancelled())
        raw->cancel();
    m_transferCode = connection->downloadToFile(path);
    disconnect(cancelling);
    setResult(m_transferCode == 0);
}
