#include "items/etimage.h"

#include "items/etimagedata.h"

#include <QImageReader>

namespace {

constexpr int kThumbnailSize = 120;

} // namespace

QImage ETImage::readFitted(const QString &file, const QSize &size)
{
    if (file.isEmpty())
        return QImage();
    // JPEG readers scale while decoding, the rest is a smooth scale.
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && size.isValid())
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull() || !size.isValid())
        return image;
    const QSize fitted = image.size().scaled(size, Qt::KeepAspectRatio);
    return fitted == image.size() ? image : image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

ETImage::ETImage(const QFileInfo &file, int id)
    : ETOrderableItem(file.fileName(), id), m_data(std::make_unique<ETImageData>(this, file))
{
}

ETImage::~ETImage() = default;

QFileInfo ETImage::fileInfo() const
{
    return m_data->poolFileInfo();
}

QString ETImage::suffix() const
{
    return m_data->suffix();
}

bool ETImage::containsId(int id) const
{
    return id == this->id();
}

bool ETImage::copyToPool(bool inBackground)
{
    if (!isCopied() && m_data->copyToPool(inBackground))
        setCopied(true);
    return isCopied();
}

QImage ETImage::fullImage()
{
    return readFitted(pictureFile(), QSize());
}

QImage ETImage::scaledImage(const QSize &size)
{
    return readFitted(pictureFile(), size);
}

QString ETImage::pictureFile() const
{
    return fileInfo().absoluteFilePath();
}

bool ETImage::isImage() const
{
    return true;
}

bool ETImage::acceptsProduct(ETProductAbstract *)
{
    return false;
}

bool ETImage::isValid()
{
    return !isBroken();
}

bool ETImage::supportsKeyAccount(int)
{
    return false;
}

void ETImage::writeOrderXml(QDomDocument &document, QDomNode parent, int quantity, ETProductAbstract *product,
                            int position)
{
    QDomElement orderPosition = document.createElement(QStringLiteral("orderposition"));
    parent.appendChild(orderPosition);
    writeOrderAttributes(document, orderPosition, quantity, product, position);
    QDomElement parts = document.createElement(QStringLiteral("parts"));
    orderPosition.appendChild(parts);
    QDomElement part = document.createElement(QStringLiteral("part"));
    parts.appendChild(part);
    writeOrderPart(document, part, 0);
}

void ETImage::writeOrderPart(QDomDocument &, QDomElement part, int partId)
{
    part.setAttribute(QStringLiteral("order_part_id"), partId);
    part.setAttribute(QStringLiteral("filename"), fileInfo().absoluteFilePath());
    part.setAttribute(QStringLiteral("filesize"), m_data->fileSize());
    part.setAttribute(QStringLiteral("text"), visibleDescription());
    part.setAttribute(QStringLiteral("type"), QStringLiteral("file"));
}

double ETImage::resolutionRatio(ETProductAbstract *)
{
    // No product is accepted yet (see acceptsProduct).
    return 0.0;
}

void ETImage::createIcon()
{
    const QImage thumbnail = readFitted(pictureFile(), QSize(kThumbnailSize, kThumbnailSize));
    if (thumbnail.isNull())
        setBroken(true);
    else
        setIcon(thumbnail);
}
