#pragma once

#include <QDomElement>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QUrl>

// One file the server still expects: where to post it, which file, under which id, and how
// often it was tried.
struct ETUploadControlEntry
{
    QUrl url;
    QFileInfo file;
    QString uplid;
    int tries = 0;
};

// The files of an upload-control answer, kept through the rounds of one upload loop. The
// byte totals are taken from the first answer that names them and then kept.
class ETUploadControlList
{
public:
    // Largest number of entries one answer may add.
    static constexpr int maxEntries = 100000;

    // Every child element of the content is one file ("filename", "uplurl", "uplid",
    // "submitted_bytes", "total_bytes"). An id already listed gets one more try; a new one
    // is appended. False when the answer names more files than the bound.
    bool read(const QDomElement &content);
    // Null when no entry has the id.
    ETUploadControlEntry *find(const QString &uplid);

    QList<ETUploadControlEntry> &entries() { return m_entries; }
    const QList<ETUploadControlEntry> &entries() const { return m_entries; }
    qint64 submittedBytes() const { return m_submittedBytes; }
    qint64 totalBytes() const { return m_totalBytes; }

private:
    QList<ETUploadControlEntry> m_entries;
    qint64 m_submittedBytes = 0;
    qint64 m_totalBytes = 0;
};
