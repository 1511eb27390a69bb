/*
 * Chooses a reader by the guessed file type, then by the suffix, and last by the content alone. A
 * file guessed as JPEG, PNG or TIFF gets one try; others go from suffix to content.
 */
#include "core/etresourcepicture.h"

#include "platform/imaging/etimaging.h"
#include "platform/imaging/etpicturefilereader.h"

#include <QFileInfo>

#include <utility>

QImage ETResourcePicture::read(const QString &path)
{
    switch (ETImaging::guessFileType(path)) {
    case ETImaging::Jpeg:
        return ETImaging::read(path);
    case ETImaging::Png:
    case ETImaging::Tiff:
        // Named no format, so that the content alone chooses the program's own reader.
        return ETPictureFileReader::readWithinPixelBound(path);
    default:
        break;
    }
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!format.isEmpty()) {
        // A null image may mean that the suffix misnames the format, so the read below tries again
        // without it.
        QImage image = ETPictureFileReader::readWithinPixelBound(path, format.constData());
        if (!image.isNull())
            return image;
    }
    return ETPictureFileReader::readWithinPixelBound(path);
}

QPixmap ETResourcePicture::readPixmap(const QString &path)
{
    QImage image = read(path);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}
