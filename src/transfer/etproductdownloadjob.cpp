/*
 * Works out which files of a product template have to be fetched and downloads them. jobsFor()
 * asks the description job whether the stored description is older than the listed one, and only
 * then returns jobs for the pictures and the description. Both run() methods clear the two failure
 * members, pass mayFetch(), transfer, and record what went wrong. The date that the description
 * job writes into its file is the one needsUpdate() compares next time.
 */
#include "transfer/etproductdownloadjob.h"

#include "catalog/etproductdownloadinfo.h"
#include "core/etconfiggeneral.h"
#include "core/etfailureline.h"
#include "core/etlogging.h"
#include "core/etxmlconfig.h"
#include "core/etxmlhelpers.h"
#include "templates/etphotofuntemplateregistry.h"
#include "transfer/etnetworkingcurl.h"

#include <QDebug>
#include <QRegularExpression>

#include <memory>

ETProductDownloadJob::ETProductDownloadJob(const QUrl &source, const QDir &targetDirectory, const QString &targetName)
    : m_source(source)
    , m_targetDirectory(targetDirectory)
    , m_targetName(targetName)
{
}

ETProductDownloadJob::~ETProductDownloadJob() = default;

QFileInfo ETProductDownloadJob::targetFile() const
{
    return QFileInfo(m_targetDirectory, m_targetName);
}

// An empty list means either an invalid template address, which is logged, or a description that
// is up to date. The jobs are handed over as raw pointers; nothing here keeps or deletes them.
QList<ETProductDownloadJob *> ETProductDownloadJob::jobsFor(const ETProductDownloadInfo &info)
{
    if (!info.templateUrl().isValid()) {
        qWarning("ETProductDownloadInfo: myTemplateUrl invalid");
        return {};
    }
    // The template's file name serves all the files, so the names in the thumbnail and icon
    // addresses do not matter for storage.
    const QString name = toPngFileName(info.templateUrl().fileName());
    auto description = std::make_unique<ETProductDownloadJobTemplateDescription>(
        info.descriptionUrl(), ETConfigGeneral::categoriesDirectory(), name, info.date());
    // The description's date stands for the whole set: while it is current, missing pictures are
    // not looked for. The unique_ptr frees the unused job on this return.
    if (!description->needsUpdate())
        return {};

    QList<ETProductDownloadJob *> jobs;
    jobs << new ETProductDownloadJob(downloadPngAddress(info.templateUrl()), ETConfigGeneral::funProductsDirectory(),
                                     name)
         << new ETProductDownloadJob(downloadPngAddress(info.thumbnailUrl()), ETConfigGeneral::thumbnailsDirectory(),
                                     name);
    if (!info.iconUrl().fileName().isEmpty())
        jobs << new ETProductDownloadJob(downloadPngAddress(info.iconUrl()), ETConfigGeneral::iconsDirectory(),
                                         QStringLiteral("Icon_") + name);
    // The description goes last. When the jobs run in list order, its new date reaches the disk
    // only after the pictures were tried.
    jobs << description.release();
    return jobs;
}

bool ETProductDownloadJob::isSafeFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9._-]{1,64}\\z"));
    // "." and ".." match the pattern and need their own test. The set has no slash, so a name
    // cannot lead into another directory, and \z, unlike $, does not accept a trailing line break.
    // The "Icon_" prefix counts towards the 64 characters.
    return name != QLatin1String(".") && name != QLatin1String("..") && pattern.match(name).hasMatch();
}

bool ETProductDownloadJob::mayFetch() const
{
    if (!isSafeFileName(m_targetName)) {
        ETFailureLine::warn(QStringLiteral("Refused the download %1: the file name \"%2\" is not allowed")
                                .arg(logAddress(m_source.toString()), logName(m_targetName)),
                            lumoTransfer);
        return false;
    }
    const QString scheme = m_source.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        ETFailureLine::warn(QStringLiteral("Refused the download %1: only http and https are fetched")
                                .arg(logAddress(m_source.toString())),
                            lumoTransfer);
        return false;
    }
    return true;
}

void ETProductDownloadJob::noteTransferFailure(int curlCode, int httpStatus)
{
    // A status the server answered says more than the code the transfer made of it. The
    // address is the list's: its query may hold anything, a secret or a "%2" among it.
    const QString address = logAddress(m_source.toString());
    // Code 7 with status 0 reports error 7, while any code with status 404 reports the status.
    // Both strings go into one arg() call, as chained calls would put the number into a "%2" of
    // the address.
    m_transferFailure = httpStatus >= 300
        ? QStringLiteral("the download of %1 failed with HTTP status %2").arg(address, QString::number(httpStatus))
        : QStringLiteral("the download of %1 failed with error %2").arg(address, QString::number(curlCode));
}

bool ETProductDownloadJob::run()
{
    // Cleared first so that a repeated run does not report an earlier failure. A refusal by
    // mayFetch() leaves both empty and shows only in the log.
    m_writeFailure = ETWriteFailure();
    m_transferFailure.clear();
    if (!mayFetch())
        return false;
    ETNetworkingCurl connection(m_source.toString(QUrl::FullyEncoded));
    const int code = connection.downloadToFile(targetFile().absoluteFilePath());
    m_writeFailure = connection.writeFailure();
    // 23: the download named the file it could not write (or the link in its place).
    if (code != 0 && code != 23)
        noteTransferFailure(code, int(connection.httpCode()));
    return code == 0;
}

ETProductDownloadJobTemplateDescription::ETProductDownloadJobTemplateDescription(const QUrl &source,
                                                                                 const QDir &targetDirectory,
                                                                                 const QString &targetName,
                                                                                 const QDateTime &date)
    : ETProductDownloadJob(source, targetDirectory, targetName)
    , m_date(date)
{
}

QFileInfo ETProductDownloadJobTemplateDescription::descriptionFile() const
{
    const QFileInfo target = targetFile();
    // baseName() ends at the first dot, so "a.b.png" gives "a.xml".
    return QFileInfo(target.dir(), target.baseName() + QStringLiteral(".xml"));
}

bool ETProductDownloadJobTemplateDescription::needsUpdate() const
{
    // A name that may not be fetched is never read either; run() refuses it.
    if (!isSafeFileName(targetName()))
        return true;
    const QFileInfo file = descriptionFile();
    const QDomElement root = file.isFile() ? readXmlFile(file) : QDomElement();
    if (root.isNull()) {
        qCDebug(lumoTransfer, "Keine XML Beschreibung");
        return true;
    }
    // Strictly older, so an equal date means no download. run() stored this date from the list, so
    // list dates are compared with each other and not with the server's own.
    return QDateTime::fromString(root.attribute(QStringLiteral("date")), Qt::ISODate) < m_date;
}

bool ETProductDownloadJobTemplateDescription::run()
{
    m_writeFailure = ETWriteFailure();
    m_transferFailure.clear();
    if (!mayFetch())
        return false;
    // The answer is kept in memory and not sent straight to the file, because its dates are
    // changed before it is written.
    ETNetworkingCurl connection(source().toString(QUrl::FullyEncoded));
    // An error page is no description, even when it is XML.
    const int code = connection.get();
    if (code != 0 || connection.httpCode() >= 300) {
        noteTransferFailure(code, int(connection.httpCode()));
        return false;
    }
    QDomDocument document = connection.answerDocument();
    QDomElement root = document.documentElement();
    if (root.isNull()) {
        ETFailureLine::warn(
            QStringLiteral("The template description %1 is no XML document").arg(logAddress(source().toString())),
            lumoTransfer);
        return false;
    }
    // Has to come before the next line, which overwrites the server's date; in the other order
    // orig_date would hold the list's date as well.
    root.setAttribute(QStringLiteral("orig_date"), root.attribute(QStringLiteral("date")));
    root.setAttribute(QStringLiteral("date"), m_date.toString(Qt::ISODate));

    const QString path = descriptionFile().absoluteFilePath();
    // A link would have the description written wherever it points.
    if (descriptionFile().isSymLink()) {
        ETFailureLine::warn(QStringLiteral("Cannot write the template description %1 through a link").arg(path),
                            lumoTransfer);
        return false;
    }
    if (!ETSafeFile::writeFile(path, xmlDocumentBytes(document), &m_writeFailure)) {
        ETFailureLine::warn(
            QStringLiteral("Cannot write the template description %1: %2").arg(path, m_writeFailure.describe()),
            lumoTransfer);
        return false;
    }
    // Reached only after the file was written, so a description that could not be stored is not
    // registered. Only the root's first child element is handed on.
    const QDomElement templateElement = root.firstChildElement();
    ETPhotoFunTemplateRegistry::instance()->addTemplateDescription(
        templateElement.attribute(QStringLiteral("product")), templateElement, QStringLiteral("normal"));
    return true;
}
