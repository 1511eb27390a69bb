/*
 * Asks the installed question for a target path, lets ETFileHandler write the JPEG and tells the
 * user of a failure. The question is one object for the whole process; save calls it through a
 * reference, so it must not be replaced while it is running.
 */
#include "items/etimagesavecontroller.h"

#include "core/etfilehandler.h"
#include "core/etsafefile.h"
#include "core/etuserquestions.h"
#include "items/etimage.h"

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
    // Only the last suffix is dropped: "beach.old.png" suggests "beach.old.jpg". Without a
    // customer name the file's own name serves.
    QString base = QFileInfo(image->customerFileName()).completeBaseName();
    if (base.isEmpty())
        base = image->fileInfo().completeBaseName();
    const QString chosen = request(base + QStringLiteral(".jpg"));
    if (chosen.isEmpty())
        return false;
    const QFileInfo target(chosen);
    ETWriteFailure failure;
    // The failure record tells the two causes apart: filled in, the writing failed; left unset,
    // the picture counts as unreadable.
    if (ETFileHandler().convertToJpeg(image->fileInfo(), target, &failure))
        return true;
    // The customer chose the file and waits for it: told once, in the window.
    if (failure.failed())
        ETUserQuestions::instance()->warnWriteFailed(failure);
    else
        ETUserQuestions::instance()->warnImageUnreadable(image->pictureFile());
    return false;
}
