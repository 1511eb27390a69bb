#include "core/etresourcepicture.h"

#include <QFileInfo>
#include <QImageReader>

#include <utility>

QImage ETResourcePicture::read(const QString &path)
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!format.isEmpty()) {
        QImageReader reader(path, format);
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (!image.isNull() || reader.error() == QImageReader::FileNotFoundError)
            return image;
    }
    return QImage(path);
}

QPixmap ETResourcePicture::readPixmap(const QString &path)
{
    QImage image = read(path);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}
