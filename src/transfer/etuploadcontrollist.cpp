/*
 * Merges the children of one upload-control answer after another into a list keyed by uplid, so
 * that tries add up over the rounds.
 */
#include "transfer/etuploadcontrollist.h"

bool ETUploadControlList::read(const QDomElement &content)
{
    int read = 0;
    for (QDomElement child = content.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (++read > maxEntries)
            return false;
        // Zero stands for not known yet, so the next child is asked again.
        if (m_submittedBytes == 0)
            m_submittedBytes = child.firstChildElement(QStringLiteral("submitted_bytes")).text().toLongLong();
        if (m_totalBytes == 0)
            m_totalBytes = child.firstChildElement(QStringLiteral("total_bytes")).text().toLongLong();
        const QString fileName = child.firstChildElement(QStringLiteral("filename")).text();
        const QString url = child.firstChildElement(QStringLiteral("uplurl")).text();
        const QString uplid = child.firstChildElement(QStringLiteral("uplid")).text();
        if (uplid.isEmpty())
            continue;
        // Entries added earlier in the same answer are found too: an id named twice in it ends
        // with one try.
        if (ETUploadControlEntry *entry = find(uplid)) {
            ++entry->tries;
            continue;
        }
        m_entries.append({QUrl(url), QFileInfo(fileName), uplid, 0});
    }
    return true;
}

ETUploadControlEntry *ETUploadControlList::find(const QString &uplid)
{
    for (ETUploadControlEntry &entry : m_entries) {
        if (entry.uplid == uplid)
            return &entry;
    }
    return nullptr;
}
