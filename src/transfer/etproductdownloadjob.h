#pragma once

#include "core/etsafefile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QUrl>

class ETProductDownloadInfo;

// One file a product announces for download (template image, thumbnail, icon), fetched
// from its address into a folder of the photo-product directory. Only http and https
// addresses are fetched, and only into a name that matches [A-Za-z0-9._-]{1,64} and is
// neither "." nor "..", so that a name from the server can never reach another folder.
class ETProductDownloadJob
{
public:
    ETProductDownloadJob(const QUrl &source, const QDir &targetDirectory, const QString &targetName);
    virtual ~ETProductDownloadJob();

    ETProductDownloadJob(const ETProductDownloadJob &) = delete;
    ETProductDownloadJob &operator=(const ETProductDownloadJob &) = delete;

    QUrl source() const { return m_source; }
    QString targetName() const { return m_targetName; }
    QFileInfo targetFile() const;
    // Fetches the source into the target file, which stays as it was when anything fails.
    virtual bool run();
    // Why the last run could not write its file (empty when it could, or when the transfer
    // failed): a full disk is named as such.
    const ETWriteFailure &writeFailure() const { return m_writeFailure; }
    // Why the last run's transfer failed ("the download of ... failed ..."), which the job
    // does not log: for the caller's line. Empty when it did not run or failed otherwise.
    const QString &transferFailure() const { return m_transferFailure; }

    static bool isSafeFileName(const QString &name);

    // The downloads that bring a product's template up to date, owned by the caller: none
    // while the description in the "categories" folder is as new as the info's date (or when
    // the template address is invalid); else the template picture (into "funproducts"), its
    // thumbnail ("thumbnails"), the icon when it has an address ("icons", "Icon_" + name),
    // and last the description. Each picture is fetched from its own address with the file
    // name made PNG; the name of every target is that of the template address.
    static QList<ETProductDownloadJob *> jobsFor(const ETProductDownloadInfo &info);

protected:
    // Whether the job may fetch: a safe target name and an http or https source.
    bool mayFetch() const;

    // Notes a failed transfer: the HTTP status the server answered, else the curl code.
    void noteTransferFailure(int curlCode, int httpStatus);

    ETWriteFailure m_writeFailure;
    QString m_transferFailure;

private:
    QUrl m_source;
    QDir m_targetDirectory;
    QString m_targetName;
};

// The XML description of a downloadable template: its date decides whether the product's
// files are fetched again, and the description itself registers the template.
class ETProductDownloadJobTemplateDescription : public ETProductDownloadJob
{
public:
    ETProductDownloadJobTemplateDescription(const QUrl &source, const QDir &targetDirectory,
                                            const QString &targetName, const QDateTime &date);

    QDateTime date() const { return m_date; }
    // The target's base name with ".xml", beside the target.
    QFileInfo descriptionFile() const;
    // True when the description file is missing or unreadable or its "date" is earlier
    // than the job's date.
    bool needsUpdate() const;
    // Fetches the description, keeps its former "date" as "orig_date", stamps the job's
    // date, writes it and hands its first element to the template registry.
    bool run() override;

private:
    QDateTime m_date;
};
