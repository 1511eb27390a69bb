#include "transfer/etcdburnerrecdevisoonly.h"

#include "core/etapplicationconfig.h"
#include "core/etsafefile.h"
#include "platform/recorder/etrecorder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// An image of gigabytes goes to the disk while it is made, so that it is not all synced at
// the end; a stride of some megabytes keeps the disk busy and the waits few.
constexpr qint64 kIsoOnlyWriteBehindBytes = 16 * 1024 * 1024;

// Whether the path names the folder itself or something below it, links resolved.
bool etIsoOnlyLiesInside(const QString &path, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QFileInfo info(path);
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (root.isEmpty() || parent.isEmpty())
        return false;
    QString resolved = parent + QLatin1Char('/') + info.fileName();
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        resolved = info.canonicalFilePath();
    return resolved == root || resolved.startsWith(root + QLatin1Char('/'));
}

} // namespace

ETCDBurnerRecDevIsoOnly::ETCDBurnerRecDevIsoOnly()
{
    registerBurner(this);
}

ETCDBurnerRecDevIsoOnly::ETCDBurnerRecDevIsoOnly(Unregistered) {}

ETCDBurnerRecDevIsoOnly *ETCDBurnerRecDevIsoOnly::isoOnlyBurner()
{
    // The recorders come first in the registry: they are found before the entry is made.
    fillRegistry();
    return isoOnlyInstance();
}

ETCDBurnerRecDevIsoOnly *ETCDBurnerRecDevIsoOnly::isoOnlyInstance()
{
    static ETCDBurnerRecDevIsoOnly burner;
    return &burner;
}

QString ETCDBurnerRecDevIsoOnly::internalName() const
{
    return QStringLiteral("RecDevIsoOnly");
}

QString ETCDBurnerRecDevIsoOnly::externalName() const
{
    return tr("ISO-Datei erzeugen");
}

QString ETCDBurnerRecDevIsoOnly::libraryName() const
{
    return ETRecorderBackend::instance()->libraryVersion();
}

bool ETCDBurnerRecDevIsoOnly::buildIsoImage(const QString &sourceFolder, const QString &imagePath)
{
    return writeIsoImage(sourceFolder, imagePath);
}

bool ETCDBurnerRecDevIsoOnly::writeIsoImage(const QString &sourceFolder, const QString &imagePath)
{
    emit beginAction(WriteImage);
    setImageWriteFailure(ETWriteFailure());
    if (!QFileInfo(sourceFolder).isDir()) {
        qWarning().noquote() << "ISO image: the content folder" << sourceFolder << "does not exist";
        return false;
    }
    // An image inside the folder it images would contain itself.
    if (etIsoOnlyLiesInside(imagePath, sourceFolder)) {
        qWarning().noquote() << "ISO image: refusing to write" << imagePath << "inside" << sourceFolder;
        return false;
    }

    // The image replaces a file of its name only once it is whole; a full disk is named.
    ETSafeFile file(imagePath);
    file.setWriteBehind(kIsoOnlyWriteBehindBytes);
    auto failWriting = [this, &file] {
        file.cancel(QStringLiteral("write error"));
        setImageWriteFailure(file.failure());
        qWarning().noquote() << "ISO image: writing" << file.path() << "failed:" << file.failure().describe();
        return false;
    };
    if (!file.open())
        return failWriting();
    auto fail = [&file](const QString &reason) {
        qWarning().noquote() << "ISO image:" << reason;
        file.cancel(reason);
        return false;
    };

    std::unique_ptr<ETRecorderImage> image = ETRecorderBackend::instance()->createImage();
    if (!image)
        return fail(QStringLiteral("no image builder"));

    const QDir source(sourceFolder);
    const QStringList names = source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        if (!image->addEntry(source.absoluteFilePath(name)))
            return fail(image->errorText());
    }

    const ETApplicationConfig *config = ETApplicationConfig::instance();
    if (!image->finish(config->volumeName(), config->publisher(), config->applicationName()))
        return fail(image->errorText());

    const qint64 size = image->size();
    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    qint64 written = 0;
    while (written < size) {
        const qint64 n = qMin(size - written, ChunkSize);
        if (!image->read(buffer.data(), n))
            return fail(image->errorText());
        if (file.write(buffer.constData(), n) != n)
            return failWriting();
        written += n;
        emit progress(int(written * 100 / size));
    }
    if (!file.commit())
        return failWriting();

    emit endAction(WriteImage);
    return true;
}
