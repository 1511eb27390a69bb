#include "items/etimagesavecontroller.h"

#include "core/etfilehandler.h"
#include "items/etimage.h"

#include <QDebug>
#include <QFileInfo>

namespace {

ETImageSaveController::FileNameRequest &imageSaveControllerRequest()
{
    static ETImageSaveController::FileNameRequest request;
    return request;
}

} // namespace

void ETImageSaveController::setFileNameRequest(FileNameRequest request)
{
    imageSaveControllerRequest() = std::move(request);
}

bool ETImageSaveController::save(const ETImage *image)
{
    const FileNameRequest &request = imageSaveControllerRequest();
    if (!image || !request)
        return false;
    QString base = QFileInfo(image->visibleDescription()).completeBaseName();
    if (base.isEmpty())
        base = image->fileInfo().completeBaseName();
    const QString chosen = request(base + QStringLiteral(".jpg"));
    if (chosen.isEmpty())
        return false;
    const QFileInfo target(chosen);
    ETFileHandler files;
    if (!files.convertToJpeg(image->fileInfo(), target)) {
        qWarning().noquote() << QStringLiteral("ETImageSaveController: %1 could not be saved as %2")
                                    .arg(image->fileInfo().absoluteFilePath(), target.absoluteFilePath());
        return false;
    }
    return true;
}
