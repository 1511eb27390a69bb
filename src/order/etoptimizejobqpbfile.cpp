#include "order/etoptimizejobqpbfile.h"

#include "core/etnamealias.h"
#include "core/etsafefile.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etprojectfile.h"
#include "order/etoptimizejobarea.h"

#include <QDebug>
#include <QFile>

ETOptimizeJobQpbFile::ETOptimizeJobQpbFile(ETPhotoFunModel *model,
                                           const QList<ETOptimizeJobImageArea *> &imageAreaJobs,
                                           const QList<ETOptimizeJobImageBackgroundArea *> &backgroundJobs)
    : m_model(model)
    , m_imageAreaJobs(imageAreaJobs)
    , m_backgroundJobs(backgroundJobs)
{
}

QFileInfo ETOptimizeJobQpbFile::copyFileInfo()
{
    if (!m_copyFile) {
        const QFileInfo file = newPoolFile(QStringLiteral("data.qpb"));
        if (file.filePath().isEmpty())
            return QFileInfo();
        const QString canonical = ETNameAlias::canonicalPath(file.filePath());
        m_copyFile = QFileInfo(canonical.isEmpty() ? file.absoluteFilePath() : canonical);
    }
    return *m_copyFile;
}

bool ETOptimizeJobQpbFile::prepareHeavyStuff(bool useOriginalFiles)
{
    // The copy names only files that travel with the order: those the declaration describes.
    // A picture of no such file is left out of the copy, as it is left out of the print.
    ETPreparedFiles prepared;
    for (ETOptimizeJobImageArea *job : std::as_const(m_imageAreaJobs)) {
        if (job && job->area() && job->isDescribed())
            prepared.insert(job->area(), job->poolFileInfo(useOriginalFiles).absoluteFilePath());
    }
    for (ETOptimizeJobImageBackgroundArea *job : std::as_const(m_backgroundJobs)) {
        if (job && job->area() && job->isDescribed())
            prepared.insert(job->area(), job->poolFileInfo().absoluteFilePath());
    }
    if (!m_model)
        return false;
    const QFileInfo copy = copyFileInfo();
    if (copy.filePath().isEmpty()) {
        reportFailure(poolFileFailure(QStringLiteral("data.qpb")));
        return false;
    }
    // A copy written before (a second preparation) is no earlier version worth keeping: the
    // backup the save makes of it goes. A file of the backup's name that the folder held
    // stays; the save backs up nothing while the copy is the empty placeholder of its name.
    const QFileInfo backup(copy.absoluteFilePath() + QLatin1Char('~'));
    const bool makesBackup = QFileInfo(copy.absoluteFilePath()).size() > 0 && !backup.exists() && !backup.isSymLink();
    // Always the order copy's form, also without pictures: no local path reaches the service.
    ETWriteFailure failure;
    const bool saved = ETProjectFile::instance()->save(copy, m_model, &prepared, QStringLiteral("."), nullptr, &failure);
    if (makesBackup)
        QFile::remove(backup.absoluteFilePath());
    // The report names the file and why; without one the job says it.
    if (!saved && failure.failed())
        reportFailure(failure);
    else if (!saved)
        qWarning().noquote() << QStringLiteral("project copy not written: %1").arg(copy.absoluteFilePath());
    return saved;
}

QString ETOptimizeJobQpbFile::toOrderTxt(int *, int *, int *)
{
    return QString();
}

void ETOptimizeJobQpbFile::buildZARO(QDomDocument &document, QDomElement parent, int *partCounter)
{
    QDomElement part = addPartElement(document, parent, partCounter, QStringLiteral("metafile"), 0, -1);
    const QFileInfo file(copyFileInfo().absoluteFilePath());
    part.setAttribute(QStringLiteral("filename"), partFileName(file));
    part.setAttribute(QStringLiteral("filesize"), file.size());
}
