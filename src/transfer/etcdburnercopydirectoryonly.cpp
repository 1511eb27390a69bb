/*
 * Copies a content folder to a target folder where other burners would write an image;
 * buildIsoImage() does all the work. It first refuses targets it must not touch, then removes an
 * old copy, creates and marks the new folder, and copies the tree. The marker file links the runs:
 * a later run replaces a filled folder only if it finds the marker there. Refusals are recorded as
 * TargetRefused, files that fail to copy as WriteFailed.
 */
#include "transfer/etcdburnercopydirectoryonly.h"

#include "core/etfilehandler.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

ETCDBurnerCopyDirectoryOnly::ETCDBurnerCopyDirectoryOnly() = default;

QString ETCDBurnerCopyDirectoryOnly::internalName() const
{
    return QStringLiteral("JustCopyToDirectory");
}

QString ETCDBurnerCopyDirectoryOnly::externalName() const
{
    return tr("Debug: alles in ein Verzeichnis kopieren.");
}

QString ETCDBurnerCopyDirectoryOnly::libraryName() const
{
    return QStringLiteral("None");
}

QString ETCDBurnerCopyDirectoryOnly::markerFileName()
{
    return QStringLiteral(".lumo-cd-copy");
}

bool ETCDBurnerCopyDirectoryOnly::buildIsoImage(const QString &sourceFolder, const QString &targetPath)
{
    QString target = targetPath;
    // Compared case-sensitively: "out/cd.iso" becomes "out/cd", while "out/cd.ISO" stays as it is.
    if (target.endsWith(QLatin1String(".iso")))
        target.chop(4);
    auto refuse = [this](const QString &reason) {
        qWarning().noquote() << "Folder copy:" << reason;
        setLastError(TargetRefused);
        return false;
    };

    const QFileInfo targetInfo(target);
    if (target.isEmpty() || !QFileInfo(sourceFolder).isDir())
        return refuse(QStringLiteral("no content folder or no target"));
    // Tested on the path itself, because the steps below would otherwise clear and fill the folder
    // the link points to.
    if (targetInfo.isSymLink())
        return refuse(QStringLiteral("%1 is a link").arg(target));
    const QString sourceRoot = QFileInfo(sourceFolder).canonicalFilePath();
    // Canonical paths make two spellings of the same folder equal. canonicalFilePath() is empty
    // for a path that does not exist, as the target may not yet, so its parent is resolved and the
    // name appended.
    const QString targetParent = QFileInfo(targetInfo.absolutePath()).canonicalFilePath();
    const QString resolved = targetParent + QLatin1Char('/') + targetInfo.fileName();
    // A target inside the content would be copied into itself, and one around it would be removed
    // together with the content. The added slash keeps neighbours apart: "/a/cd2" starts with
    // "/a/cd" but does not lie inside it.
    if (targetParent.isEmpty() || resolved == sourceRoot || resolved.startsWith(sourceRoot + QLatin1Char('/'))
        || sourceRoot.startsWith(resolved + QLatin1Char('/')))
        return refuse(QStringLiteral("%1 and the content folder overlap").arg(target));

    if (targetInfo.exists()) {
        if (!targetInfo.isDir())
            return refuse(QStringLiteral("%1 is no folder").arg(target));
        const QDir existing(target);
        // Hidden and system entries must be listed too, or a folder holding only such files would
        // pass as empty.
        const bool empty = existing.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (!empty && !QFileInfo(existing.filePath(markerFileName())).isFile())
            return refuse(QStringLiteral("%1 holds files this program did not copy there").arg(target));
        // The marker is hidden, and the tree removal leaves hidden files alone.
        QFile::remove(existing.filePath(markerFileName()));
        ETFileHandler().removeDirectoryRecursively(target);
        // Anything left behind ends the run here, so old and new files are never mixed.
        if (QFileInfo::exists(target))
            return refuse(QStringLiteral("%1 could not be removed").arg(target));
    }

    if (!QDir().mkpath(target))
        return refuse(QStringLiteral("%1 cannot be created").arg(target));
    // Marked before the copy, so that a copy cut short is still ours to replace.
    QFile marker(QDir(target).filePath(markerFileName()));
    if (!marker.open(QIODevice::WriteOnly))
        return refuse(QStringLiteral("%1 is not writable").arg(target));
    marker.close();

    int failed = 0;
    ETFileHandler().copyTreeWithProgress(sourceFolder, target, QStringList(), nullptr, &failed);
    // Sent before the failures are looked at, so a listener sees the step end either way; a
    // refusal returns earlier and sends nothing.
    emit endAction(WriteImage);
    // One failed file makes the whole copy fail. The files already copied stay, along with the
    // marker, so the next run can replace the folder.
    if (failed > 0) {
        qWarning().noquote() << "Folder copy:" << failed << "files could not be copied to" << target;
        setLastError(WriteFailed);
        return false;
    }
    return true;
}
