#pragma once

#include "transfer/etcddeclarationrecord.h"
#include "transfer/etuploadresume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// What an order that went out leaves in the program's data folder for a later run: kept
// uploads and kept CD orders. The test functions of a process share that folder; a function
// that sends an order starts without them and leaves none, so that one that ended while
// sending (its server gone, a fault) does not turn the next ones' orders into others.
namespace KeptOrderRecords {

// Every kept upload (through the program's own removal, which takes a record's unwritten order
// log along) and every kept CD order goes, with what the run holds of them; then whatever a
// test put in their folders. A link in a folder's place goes as a link.
inline void removeAll()
{
    for (int keyAccount : ETUploadResume::keyAccounts())
        ETUploadResume::remove(keyAccount);
    for (const QString &folder : {ETUploadResume::directory(), ETCDDeclarationRecord::directory()}) {
        const QFileInfo entry(folder);
        if (entry.isDir() && !entry.isSymLink())
            QDir(folder).removeRecursively();
        else
            QFile::remove(folder);
    }
    ETCDDeclarationRecord::forgetForTests();
}

// The records there are, each as "upload <key account>" or "CD order <name>"; empty when none.
inline QStringList present()
{
    QStringList records;
    for (int keyAccount : ETUploadResume::keyAccounts())
        records.append(QStringLiteral("upload %1").arg(keyAccount));
    for (const ETCDDeclarationRecord::Record &record : ETCDDeclarationRecord::all())
        records.append(QStringLiteral("CD order ") + record.name);
    return records;
}

} // namespace KeptOrderRecords
