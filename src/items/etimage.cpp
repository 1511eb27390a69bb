/*
 * Gives a photo's facts, pictures and order entries, and manages its copies in folders. Facts come
 * from ETImageData and its meta data entry, pictures from ETImageCache. Two kinds of links join
 * photos: the original, followed for usage and customer names, and the photo a folder copy was
 * made from; walks along either stop at a circle. A broken mark is tied to the stamp of the file
 * and falls away once that stamp differs. Signals raised from other threads are posted to the
 * photo and delivered through event().
 */
#include "items/etimage.h"


#include "catalog/etproduct.h"
#include "catalog/etproductregistry.h"
#include "core/etcallevent.h"
#include "core/etfilehandler.h"
#include "core/etnamealias.h"
#include "core/etordertextvalue.h"
#include "core/etrundirectory.h"
#include "core/etuserreport.h"
#include "items/etedgefilter.h"
#include "items/etimagecache.h"
#include "items/etimagecachethread.h"
#include "items/etimagedata.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etimagefoldercopy.h"
#include "items/etimageloader.h"
#include "items/etimagemetadata.h"
#include "items/etitemregistry.h"
#include "items/etmetadataentry.h"
#include "items/etphotolooks.h"
#include "items/etthumbnailfactory.h"
#include "items/imageeffects.h"

#include <QDebug>
#include <QSet>
#include <QTemporaryFile>
#include <QThread>

namespace {

// loadForPrint tries a half, a quarter, an eighth and a sixteenth of the size before it gives up.
constexpr int kPrintLoadLargestDivisor = 16;

// The middle of the picture with the aspect ratio of the given size; the whole picture when
// the size is unknown. The cache's thumbnails have no frame: a thumbnail fitted to the
// picture keeps all of it, only margins of another shape are cut away.
QImage imageCentreWithAspect(const QImage &picture, const QSize &aspect)
{
    if (picture.isNull() || aspect.width() <= 0 || aspect.height() <= 0)
        return picture;
    const double ratio = double(aspect.width()) / aspect.height();
    int width = picture.width();
    int height = picture.height();
    // Only the side that is too long is cut. A 160 by 120 thumbnail for a 300 by 200 picture
    // (ratio 1.5) keeps its width and gets the height 107, taken from row 6 on.
    if (width > height * ratio)
        width = qMax(1, qRound(height * ratio));
    else
        height = qMax(1, qRound(width / ratio));
    return picture.copy((picture.width() - width) / 2, (picture.height() - height) / 2, width, height);
}

} // namespace

// The picture, turned as the image cache turns it, fitted into the size with the aspect
// ratio kept: through the thumbnail loaders, which reduce while decoding, or whole through
// the image loaders.
QImage ETImage::readFitted(const QString &file, const QSize &size)
{
    if (file.isEmpty())
        return QImage();
    const QFileInfo info(file);
    const QString suffix = info.suffix().toLower();
    // A quarter turn comes after reading, so the stored picture is fitted into the turned size.
    const int expected = ETImageCacheThread::displayTurn(file, suffix, ETImageMetaData());
    // Orientations 5 to 8 swap width and height, so a box of 800 by 600 is asked of the loader as
    // 600 by 800.
    const QSize storedSize = expected >= 5 && expected <= 8 ? size.transposed() : size;
    ETImageMetaData record;
    // An invalid size has the picture loaded whole. Either loader fills the record, from which the
    // final turn is worked out below; the expected turn had only an empty record to go by.
    QImage image = storedSize.isValid() ? ETImageLoader::loadThumbnail(info, storedSize, nullptr, &record)
                                        : ETImageLoader::load(info, QString(), &record);
    image = applyExifOrientation(image, ETImageCacheThread::displayTurn(file, suffix, record));
    // A loader of upright thumbnails filled the turned size.
    if (storedSize.isValid() && (image.width() > size.width() || image.height() > size.height()))
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

ETImage::ETImage(const QFileInfo &file, int id)
    : ETOrderableItem(file.fileName(), id), m_data(std::make_unique<ETImageData>(this, file))
{
}

// Defined here, where ETImageData is a complete type, as its unique_ptr needs to delete it.
ETImage::~ETImage() = default;

QFileInfo ETImage::fileInfo() const
{
    return m_data->poolFileInfo();
}

QFileInfo ETImage::originalFileInfo() const
{
    // Looked at afresh, as fileInfo() is.
    return QFileInfo(m_data->metaDataEntry()->fileInfo().absoluteFilePath());
}

QString ETImage::suffix() const
{
    return m_data->suffix();
}

QSize ETImage::imageSize() const
{
    return m_data->imageSize();
}

int ETImage::orientation() const
{
    return m_data->orientation();
}

bool ETImage::knownImageSize(QSize *size)
{
    // Without widgets the size is asked for directly, and the answer is true whatever imageSize()
    // gives. With widgets an unknown size is set invalid and a look is requested, after which the
    // views hear through imageDataChanged.
    if (!ETUserReport::canShowWidgets()) {
        *size = imageSize();
        return true;
    }
    if (m_data->knownSize(size))
        return true;
    *size = QSize();
    tellWhenSizeKnown();
    return false;
}

void ETImage::tellWhenSizeKnown()
{
    // Asked at every paint: one look at a time, and the views are told once it has read
    // the size. A look that could not read it (the file went meanwhile) tells nobody, so
    // that the next paint asks again instead of the views repainting for nothing.
    if (m_sizeWatched)
        return;
    m_sizeWatched = true;
    ETPhotoLooks::instance()->whenFactsKnown(this, this, [this] {
        // Cleared before the signal, so that a slot that asks for the size again can start a new
        // look.
        m_sizeWatched = false;
        QSize known;
        if (m_data->knownSize(&known))
            emitImageDataChanged(ETImageCacheThumbnail);
    });
}

bool ETImage::sizeAwaited() const
{
    return ETUserReport::canShowWidgets() && m_data->lookUnderWay();
}

// Sets a provisional size while a look is under way, and has the views told when the real one is
// known. Outside such a look the call does nothing.
void ETImage::assumeImageSize(const QSize &size)
{
    if (!sizeAwaited())
        return;
    m_data->assumeSize(size);
    tellWhenSizeKnown();
}

double ETImage::aspectRatio() const
{
    // An unknown or empty height gives 0, so callers must check before dividing by the ratio.
    const QSize size = imageSize();
    return size.height() > 0 ? double(size.width()) / size.height() : 0.0;
}

QDateTime ETImage::dateTime()
{
    // Not under the item's lock, which the window's thread takes at every paint: the file may
    // keep the reader waiting.
    return m_data->dateTime();
}

void ETImage::setCaptureTime(const QDateTime &dateTime)
{
    m_data->metaDataEntry()->setDateTime(dateTime);
}

double ETImage::sharpnessScore() const
{
    return m_data->metaDataEntry()->sharpnessScore();
}

void ETImage::setSharpnessScore(double score)
{
    m_data->metaDataEntry()->setSharpnessScore(score);
}

double ETImage::exposureScore() const
{
    return m_data->metaDataEntry()->exposureScore();
}

void ETImage::setExposureScore(double score)
{
    m_data->metaDataEntry()->setExposureScore(score);
}

double ETImage::evaluationScore() const
{
    return m_data->metaDataEntry()->evaluationScore();
}

void ETImage::setEvaluationScore(double score)
{
    m_data->metaDataEntry()->setEvaluationScore(score);
}

QColor ETImage::backgroundColor() const
{
    return m_data->metaDataEntry()->averageColor();
}

void ETImage::setBackgroundColor(const QColor &colour)
{
    m_data->metaDataEntry()->setAverageColor(colour);
}

void ETImage::addUsage(int delta)
{
    // Every photo of the chain once, even when the links form a circle.
    QSet<ETImage *> counted;
    // For a copy of a copy, a delta of 1 raises the copy, the copy it came from and the original
    // by 1.
    for (ETImage *photo = this; photo && !counted.contains(photo); photo = photo->directOriginal()) {
        counted.insert(photo);
        photo->m_usageCount += delta;
        emit photo->changed();
        emit photo->itemChanged(photo);
    }
}

void ETImage::resetUsage()
{
    QSet<ETImage *> visited;
    // Unlike addUsage, the walk ends at the first photo whose count is already 0, and photos
    // behind it are left as they are.
    for (ETImage *photo = this; photo && photo->m_usageCount != 0 && !visited.contains(photo);
         photo = photo->directOriginal()) {
        visited.insert(photo);
        photo->m_usageCount = 0;
        emit photo->changed();
        emit photo->itemChanged(photo);
    }
}

void ETImage::setOriginalImage(ETImage *original)
{
    // A photo that is its own original would never end the walk to the first original.
    if (original == this)
        return;
    m_data->metaDataEntry()->setOriginalPhoto(original);
}

// The last photo of the chain, or this one when it has no original. In a circle the walk stops
// before the first repeat: A to B to C and back to B gives C.
ETImage *ETImage::originalImage() const
{
    ETImage *photo = const_cast<ETImage *>(this);
    QSet<const ETImage *> visited{photo};
    while (ETImage *next = photo->directOriginal()) {
        if (visited.contains(next))
            break;
        visited.insert(next);
        photo = next;
    }
    return photo;
}

QString ETImage::customerFileName() const
{
    const ETImage *customers = nullptr;
    QSet<const ETImage *> visited;
    // Later finds overwrite earlier ones, so the photo nearest the end of the chain that was not
    // computed gives the name. An edited picture thus bears the name of the customer's file; when
    // all are computed, this photo's own name is used.
    for (const ETImage *photo = this; photo && !visited.contains(photo); photo = photo->directOriginal()) {
        visited.insert(photo);
        if (!photo->m_computed)
            customers = photo;
    }
    return (customers ? customers : this)->visibleDescription();
}

QString ETImage::customerFolder() const
{
    return ETNameAlias::parentOf(originalFileInfo().absoluteFilePath());
}

ETImage *ETImage::directOriginal() const
{
    // A link to itself reads as no original, which ends the walks built on this method.
    ETImage *original = m_data->metaDataEntry()->originalPhoto();
    return original == this ? nullptr : original;
}

QImage ETImage::smallImage(int n)
{
    lockItem();
    // One size is kept at a time, so asking for another n replaces it. A null copy has the width 0
    // and is therefore tried again on the next call.
    const bool stale = m_smallImage.width() != n;
    const QImage kept = m_smallImage;
    unlockItem();
    if (!stale)
        return kept;
    // Made with the lock released, as the thumbnail may have to be loaded. Two threads may both
    // make the copy; the one stored last stays.
    const QImage small = smallCopy(thumbnail(4), imageSize(), n);
    lockItem();
    m_smallImage = small;
    unlockItem();
    return small;
}

QImage ETImage::smallCopy(const QImage &thumbnail, const QSize &shown, int n)
{
    const QImage cropped = imageCentreWithAspect(thumbnail, shown);
    // Squeezed to a square whatever the aspect ratio, so that pictures of different shapes can be
    // compared cell by cell.
    return cropped.isNull() ? QImage() : cropped.scaled(n, n, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ETImage::measureImage()
{
    return ETImageCache::instance()->loadMeasureImage(this);
}

bool ETImage::containsId(int id) const
{
    return id == this->id();
}

QImage ETImage::displayIcon()
{
    return icon();
}

QImage ETImage::icon()
{
    if (isBroken())
        return ETAbstractItem::icon();
    return thumbnail(2);
}

bool ETImage::copyToPool(bool inBackground)
{
    // A photo already copied returns true without more work. The registry is told only after a
    // successful copy, when fileInfo() names the file in the pool.
    if (!isCopied() && m_data->copyToPool(inBackground)) {
        setCopied(true);
        ETItemRegistry::instance()->mapImage(fileInfo(), this);
    }
    return isCopied();
}

QImage ETImage::fullImage()
{
    return fullImage(nullptr, 4);
}

QImage ETImage::scaledImage(const QSize &size)
{
    return scaledImageFx(size, 4, nullptr);
}

QString ETImage::pictureFile() const
{
    return m_data->poolFilePath();
}

bool ETImage::isImage() const
{
    return true;
}

void ETImage::setBroken(bool broken)
{
    // Marking takes the stamp the file has now. Clearing drops the mark only; the icon set by
    // markBroken stays until it is replaced or reset.
    if (broken) {
        markBroken(ETFileStamp::of(pictureFile()));
        return;
    }
    m_markedBroken = false;
}

void ETImage::markBroken(const ETFileStamp &asRead)
{
    {
        // Stamp and flag change together under the lock, as takeStamp compares them under it. The
        // icon is set after the lock is released.
        QMutexLocker lock(&m_brokenMutex);
        m_brokenStamp = asRead;
        m_markedBroken = true;
    }
    setIcon(brokenImageIcon());
}

bool ETImage::isBroken() const
{
    if (!m_markedBroken)
        return false;
    auto *photo = const_cast<ETImage *>(this);
    // With widgets, ETPhotoLooks is asked to look at the stamp and the photo counts as broken
    // meanwhile. Without them the file is looked at here, and a changed one takes effect in this
    // very answer.
    if (ETUserReport::canShowWidgets()) {
        ETPhotoLooks::instance()->lookAtStamp(photo);
        return true;
    }
    // Looked at outside the lock: the file information takes the item's lock, under which
    // the icon marks the photo broken.
    return !photo->takeStamp(ETFileStamp::of(pictureFile()));
}

// Returns whether the photo may be used. An unmarked photo gives true; an equal stamp means the
// file that failed is still there and gives false; a different one drops the mark, so that the
// file is tried again.
bool ETImage::takeStamp(const ETFileStamp &now)
{
    {
        QMutexLocker lock(&m_brokenMutex);
        if (!m_markedBroken)
            return true;
        if (now == m_brokenStamp)
            return false;
        m_markedBroken = false;
    }
    // Asked while a view paints: the views hear of it afterwards, on the photo's thread. The
    // call is dropped when the photo goes first.
    ETCallEvent::post(this, [this] { emitImageDataChanged(ETImageCacheThumbnail); });
    return true;
}

bool ETImage::knownFacts(QSize *size, QDateTime *captured) const
{
    return m_data->knownFacts(size, captured);
}

bool ETImage::event(QEvent *event)
{
    // Posted calls, such as the signals from takeStamp and noteExifRead, are taken here first;
    // other events go to the base class.
    return ETCallEvent::take(event) || ETOrderableItem::event(event);
}

bool ETImage::acceptsProduct(ETProductAbstract *product)
{
    // Also false for a null product. resolutionRatio relies on this check for its static_cast.
    return dynamic_cast<ETProduct *>(product) != nullptr;
}

bool ETImage::isValid()
{
    return !isBroken();
}

bool ETImage::supportsKeyAccount(int keyAccountId)
{
    return ETProductRegistry::instance()->containsKeyAccount(keyAccountId);
}

// Writes one orderposition with a single part, numbered 0, inside its parts element.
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

QStringList ETImage::orderTextLines()
{
    return {fileLine(0), QStringLiteral("ORGFILE=") + orderTextValue(customerFileName())};
}

QStringList ETImage::orderHtmlLines(const QString &fileName)
{
    // A link to a file that is not there would be no link.
    if (fileName.isEmpty())
        return {};
    // Escaping also covers quotes, so a file name containing one cannot end the attribute early.
    const QString link = fileName.toHtmlEscaped();
    return {QStringLiteral("<a href=\"%1\">").arg(link), QStringLiteral("<img src=\"%1\" width=\"80\">").arg(link),
            QStringLiteral("</a>")};
}

double ETImage::resolutionRatio(ETProductAbstract *product)
{
    if (!acceptsProduct(product))
        return 0.0;
    QSize own;
    // The size is not read yet, which must stay distinct from the 0 of a product that does not
    // fit. The call has also requested the look after which the views ask again.
    if (!knownImageSize(&own))
        return UnknownResolution;
    const ETPrintArea &area = static_cast<ETProduct *>(product)->printArea();
    return fitRatio(own, area.orientedSize(own));
}

QImage ETImage::fullImage(ETImageMetaData *metadata, int requestMode)
{
    return image(ETImageCacheFullRes, requestMode, 0, metadata);
}

QImage ETImage::scaledImageFx(const QSize &size, int requestMode, ETImageMetaData *metadata)
{
    return scaledImageEx(size, Qt::SmoothTransformation, Qt::KeepAspectRatio, requestMode, 0, metadata);
}

QImage ETImage::thumbnail(int requestMode)
{
    return image(ETImageCacheThumbnail, requestMode, 0, nullptr);
}

QImage ETImage::scaledImageEx(const QSize &size, Qt::TransformationMode transformation,
                              Qt::AspectRatioMode aspectRatio, int requestMode, ETImageFXs effects,
                              ETImageMetaData *metadata)
{
    return ETImageCache::instance()->getScaledImage(this, size, transformation, aspectRatio, requestMode, metadata,
                                                    effects);
}

QImage ETImage::image(ETImageCacheSizeDescription sizeClass, int requestMode, ETImageFXs effects,
                      ETImageMetaData *metadata)
{
    return ETImageCache::instance()->getImage(this, sizeClass, requestMode, metadata, effects);
}

QImage ETImage::loadForPrint(int *reduction)
{
    ETImageMetaData metadata;
    QImage picture = fullImage(&metadata, 5);
    int divisor = 1;
    // If the full picture cannot be had, smaller ones are tried: when the half size loads,
    // reduction is 2. When all fail, the picture is null and reduction is 32, so check the picture
    // first.
    while (picture.isNull()) {
        divisor *= 2;
        if (divisor > kPrintLoadLargestDivisor)
            break;
        picture = scaledImageFx(divideSize(imageSize(), divisor), 5, nullptr);
    }
    if (reduction)
        *reduction = divisor;
    return picture;
}

void ETImage::writeOrderPart(QDomDocument &, QDomElement part, int partId)
{
    part.setAttribute(QStringLiteral("order_part_id"), partId);
    part.setAttribute(QStringLiteral("filename"), pictureFile());
    part.setAttribute(QStringLiteral("filesize"), m_data->fileSize());
    part.setAttribute(QStringLiteral("text"), customerFileName());
    part.setAttribute(QStringLiteral("type"), QStringLiteral("file"));
}

double ETImage::scaleRatio(const QSize &size)
{
    return fitRatio(imageSize(), size);
}

double ETImage::fitRatio(const QSize &own, const QSize &size)
{
    if (size.isEmpty() || own.isEmpty())
        return 0.0;
    // The scarcer side decides: 3000 by 2000 pixels for 1500 by 1500 give 2 and 1.33, so 1.33.
    // Below 1 the picture has fewer pixels than the size asks for.
    return qMin(double(own.width()) / size.width(), double(own.height()) / size.height());
}

ETImage *ETImage::copyToDirectory(const QDir &folder, ETWriteFailure *failure)
{
    // Three steps: folderCopy collects the paths, make() does the file work from them, and
    // takeFolderCopy enters the result among the photos.
    ETImageFolderCopy copy = folderCopy(folder);
    if (!copy.make(ETItemRegistry::instance()->imagePathsIn(ETImageFolderCopy::folderKey(folder)), {}, failure))
        return nullptr;
    return takeFolderCopy(copy);
}

// This photo first, then the one it was copied from, and so on. The order matters: takeFolderCopy
// uses the source chosen by the copy as an index into this list.
QList<ETImage *> ETImage::copiedChain()
{
    QList<ETImage *> chain{this};
    for (ETImage *from = m_copiedFrom; from && !chain.contains(from); from = from->m_copiedFrom)
        chain.append(from);
    return chain;
}

ETImageFolderCopy ETImage::folderCopy(const QDir &folder)
{
    ETImageFolderCopy copy;
    const QString key = ETImageFolderCopy::folderKey(folder);
    copy.m_folder = key;
    copy.m_customerName = customerFileName();
    for (ETImage *photo : copiedChain()) {
        const ETImage *standing = photo->m_folderCopies.value(key);
        // An earlier copy counts only while it is not broken and its file still lies in that
        // folder.
        const bool usable = standing && !standing->isBroken()
                            && QFileInfo(QFileInfo(standing->pictureFile()).absolutePath()).absoluteFilePath() == key;
        // Photos without a usable copy get an entry too, with an empty second path, so that
        // positions match copiedChain().
        copy.m_chain.append({photo->pictureFile(), usable ? standing->pictureFile() : QString()});
    }
    return copy;
}

ETImage *ETImage::takeFolderCopy(const ETImageFolderCopy &copy)
{
    const QList<ETImage *> chain = copiedChain();
    // Covers a copy that found no source and a chain that has become shorter since folderCopy()
    // was called.
    if (copy.m_source < 0 || copy.m_source >= chain.size())
        return nullptr;
    ETImage *source = chain.at(copy.m_source);
    const QString key = copy.m_folder;
    switch (copy.outcome()) {
    case ETImageFolderCopy::Standing:
        return source->m_folderCopies.value(key);
    case ETImageFolderCopy::InFolder:
    case ETImageFolderCopy::Missing:
        // No new photo is made in these two cases; the source itself is the answer.
        return source;
    case ETImageFolderCopy::Made: {
        // Found a regular file there just now, away from this thread.
        ETImage *made = ETItemRegistry::imageForListedFile(copy.shownPath());
        if (!made)
            return nullptr;
        // The new photo hangs on the source, which may be further up the chain than this photo.
        // The original link carries usage and names, m_copiedFrom carries the chain, and the entry
        // under the folder key lets the next request find the copy.
        made->setOriginalImage(source);
        made->m_copiedFrom = source;
        source->m_folderCopies.insert(key, made);
        return made;
    }
    case ETImageFolderCopy::NotMade:
    case ETImageFolderCopy::Failed:
        break;
    }
    return nullptr;
}

ETImage *ETImage::copyIn(const QDir &folder) const
{
    // Looks at this photo's own copies only, not along the chain, and checks on disk that the file
    // still exists in the folder.
    ETImage *copy = m_folderCopies.value(ETImageFolderCopy::folderKey(folder));
    if (!copy || copy->isBroken())
        return nullptr;
    const QFileInfo file = copy->fileInfo();
    if (!file.isFile() || QFileInfo(file.absolutePath()).absoluteFilePath() != ETImageFolderCopy::folderKey(folder))
        return nullptr;
    return copy;
}

void ETImage::withdrawCopy()
{
    const QFileInfo file(pictureFile());
    if (m_copiedFrom) {
        const QString folder = ETImageFolderCopy::folderKey(file.absoluteDir());
        // A newer copy may have taken the place in this folder; its entry must stay.
        if (m_copiedFrom->m_folderCopies.value(folder) == this)
            m_copiedFrom->m_folderCopies.remove(folder);
    }
    ETImageCache::instance()->forget(this);
    ETItemRegistry::instance()->unmapImage(file, this);
}

void ETImage::emitImageDataChanged(ETImageCacheSizeDescription sizeClass)
{
    // The list icon scaled from the thumbnail is made again from the one that arrived, not
    // kept from the placeholder shown meanwhile.
    if (sizeClass == ETImageCacheThumbnail && !isBroken())
        resetIcon();
    emit imageDataChanged(this, sizeClass);
}

void ETImage::noteExifRead()
{
    // The exchange lets exactly one caller through, even when several threads finish reading
    // together, so the signal is sent once.
    if (m_exifRead.exchange(true))
        return;
    if (QThread::currentThread() == thread())
        emit exifIsLoaded(this);
    else
        ETCallEvent::post(this, [this] { emit exifIsLoaded(this); });
}

QString ETImage::fileLine(int n)
{
    // 0 and 1 both give "FILE=", 2 gives "FILE2=".
    return QStringLiteral("FILE%1=%2").arg(n > 1 ? QString::number(n) : QString(),
                                          ETImageDiskHandlingPool::instance()->jpgName(id()));
}

ETImage *ETImage::createFromQImage(const QImage &picture, ETImage *original)
{
    return createFromFile(writeTemporaryPicture(picture), original);
}

QString ETImage::writeTemporaryPicture(const QImage &picture)
{
    // A file of our own in the private run directory: nobody else can create or swap it.
    const QString folder = ETRunDirectory::path();
    if (picture.isNull() || folder.isEmpty())
        return QString();
    QTemporaryFile file(folder + QStringLiteral("/picture-XXXXXX.jpg"));
    // The file must outlive this object, as its name is handed to the caller. It is closed before
    // the JPEG is written to it by name, and removed here if that fails.
    file.setAutoRemove(false);
    if (!file.open()) {
        qWarning().noquote() << QStringLiteral("ETImage::createFromQImage: cannot create a file in %1").arg(folder);
        return QString();
    }
    file.close();
    if (!ETFileHandler().saveQImageAsJPEG(picture, QFileInfo(file.fileName()))) {
        QFile::remove(file.fileName());
        return QString();
    }
    return file.fileName();
}

// Takes over the file, which is deleted whether or not the copy to the pool succeeds. The caller
// owns the returned photo.
ETImage *ETImage::createFromFile(const QString &file, ETImage *original)
{
    if (file.isEmpty())
        return nullptr;
    auto photo = std::make_unique<ETImage>(QFileInfo(file));
    const bool pooled = photo->copyToPool(false);
    // The photo reads its copy in the pool from now on.
    QFile::remove(file);
    if (!pooled)
        return nullptr;
    // Marks the photo as made by the program, so that customerFileName passes over it to the
    // original.
    photo->m_computed = true;
    photo->setOriginalImage(original);
    return photo.release();
}

void ETImage::createIcon()
{
    QSize fullSize;
    ETImageMetaData record;
    const QFileInfo file = fileInfo();
    // Taken before reading: if the file is replaced during a failed read, the mark holds the old
    // stamp, and the next comparison finds the new file and drops the mark.
    const ETFileStamp asRead = ETFileStamp::of(file.absoluteFilePath());
    const QImage thumbnail =
        ETImageLoader::loadThumbnail(file, ETThumbnailFactory::instance()->thumbnailSize(), &fullSize, &record);
    if (thumbnail.isNull()) {
        markBroken(asRead);
        return;
    }
    // Shown as the cache shows the photo; the entry keeps the size as the file stores it,
    // which imageSize turns.
    setIcon(ETThumbnailFactory::instance()->framed(
        ETImageCacheThread::prepareDecoded(thumbnail, file.absoluteFilePath(), suffix(), record)));
    m_data->metaDataEntry()->setSize(fullSize);
}
