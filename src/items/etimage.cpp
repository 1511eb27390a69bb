#include "items/etimage.h"

#include "browse/imageeffects.h"
#include "items/etimagedata.h"
#include "items/etimageloader.h"
#include "items/etmetadataentry.h"
#include "items/etmetadataregistry.h"

namespace {

constexpr int kThumbnailSize = 120;

// The EXIF orientation of a JPEG file; other files are shown as stored.
int imageStoredOrientation(const QFileInfo &file)
{
    const QString suffix = file.suffix().toLower();
    if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg"))
        return 0;
    return ETMetaDataRegistry::instance()->entry(file)->orientation();
}

} // namespace

// The picture, turned as its EXIF orientation says, fitted into the size with the aspect
// ratio kept: through the thumbnail loaders, which reduce while decoding, or whole through
// the image loaders.
QImage ETImage::readFitted(const QString &file, const QSize &size)
{
    if (file.isEmpty())
        return QImage();
    const QFileInfo info(file);
    const int orientation = imageStoredOrientation(info);
    // A quarter turn comes after reading, so the stored picture is fitted into the turned size.
    const QSize storedSize = orientation >= 5 && orientation <= 8 ? size.transposed() : size;
    const QImage image =
        storedSize.isValid() ? ETImageLoader::loadThumbnail(info, storedSize) : ETImageLoader::load(info);
    return applyExifOrientation(image, orientation);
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
