#pragma once

#include "core/etfilestamp.h"
#include "items/etimagecachesizedescription.h"
#include "items/etimagefoldercopy.h"
#include "items/etimagefxs.h"
#include "items/etorderableitem.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>

#include <atomic>
#include <memory>

struct ETWriteFailure;
class ETImageData;
class ETImageMetaData;

// One picture file as the program sees it: an orderable item with the file's facts (pixel
// size, capture time, orientation), the scores the evaluators store on it, a count of its
// uses in designed products and the photo it was derived from. It holds no pixels: every
// picture request goes through the image cache with a size class, a request mode (see
// ETImageCache) and effects. The facts live in the file's metadata entry, so they outlive
// the photo.
//
// Photos of files come from the item registry, one per absolute path; createFromQImage
// makes one for a picture the program computed.
class ETImage : public ETOrderableItem
{
    Q_OBJECT

public:
    // id -1 takes the next id of the temporary pool.
    explicit ETImage(const QFileInfo &file, int id = -1);
    ~ETImage() override;

    ETImageData *imageData() const { return m_data.get(); }
    // The current file: the original, or its pool or folder copy after a copy.
    QFileInfo fileInfo() const;
    // The file the photo was made of, also once it reads its pool copy: the name and folder
    // the customer knows it by.
    QFileInfo originalFileInfo() const;
    // The original's suffix in lower case.
    QString suffix() const;
    // The size of the pixels the photo delivers (turned by its EXIF orientation as the cache
    // turns them), found without decoding where the headers tell it.
    QSize imageSize() const;
    // imageSize as far as it is known without asking the disk: what the window's thread asks
    // where it must not wait for a file (elsewhere the file is read as imageSize reads it).
    // False while it is not known: the photo's facts are then read away from the window's
    // thread (ETPhotoLooks), and its views are told (imageDataChanged) once they are.
    bool knownImageSize(QSize *size);
    // Whether, on the window's thread, a look at the photo's file is under way that has not
    // told its facts yet (the file has not answered, as on a share): imageSize would have to
    // read the file there.
    bool sizeAwaited() const;
    // While the look is under way, imageSize answers this size on the window's thread instead
    // of reading the file (a document takes the size it stored for the photo), and the
    // photo's views are told (imageDataChanged) once the file has told its own.
    void assumeImageSize(const QSize &size);
    // 1 portrait, 2 landscape (height below width), 4 square.
    int orientation() const;
    // Width divided by height; 0 while the size is unknown.
    double aspectRatio() const;
    // The capture time: the EXIF time, else the earlier of the file's creation and
    // modification time.
    QDateTime dateTime();
    void setCaptureTime(const QDateTime &dateTime);

    double sharpnessScore() const;
    void setSharpnessScore(double score);
    double exposureScore() const;
    void setExposureScore(double score);
    double evaluationScore() const;
    void setEvaluationScore(double score);
    // The picture's average colour; invalid until set.
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &colour);

    // The number of image areas of designed products that show the photo. A change also
    // counts on the photo it was derived from, and on that one's original, and so on; each
    // photo whose count changed announces it with itemChanged.
    int usageCount() const { return m_usageCount; }
    void addUsage(int delta);
    // Sets the count of this photo and of its originals to 0.
    void resetUsage();

    // The photo this one was derived from; a link to itself is ignored.
    void setOriginalImage(ETImage *original);
    // The first photo of the chain of originals that has none itself (this photo when it
    // has none); the walk stops at a photo met before, so a circle of links ends.
    ETImage *originalImage() const;
    // The name of the customer's file the photo stands for in an order: the last photo along
    // the chain of originals that is a file of the customer's, not a picture the program
    // made (a corrected or turned one); the photo's own name when there is none.
    QString customerFileName() const;
    // The folder the customer keeps the original file in, as he knows it: the folder of the
    // entry for a picture opened through the alias of its name (ETNameAlias), never the
    // program's folder of aliases.
    QString customerFolder() const;

    // The thumbnail cut back to the photo's aspect ratio and scaled to exactly n by n
    // pixels; kept until another n is asked for. Null when the picture cannot be read.
    QImage smallImage(int n);
    // A thumbnail cut back to the aspect ratio of a picture shown at `shown` and scaled to
    // exactly n by n pixels; null for a null thumbnail.
    static QImage smallCopy(const QImage &thumbnail, const QSize &shown, int n);
    // The picture fitted into 500 by 500 pixels for the ranking's measures; the one decode
    // that makes it also gives the thumbnail (ETImageCache::loadMeasureImage).
    QImage measureImage();

    bool containsId(int id) const override;
    QImage displayIcon() override;
    // The thumbnail from the cache (request mode 2); the broken-image icon for a photo that
    // cannot be read.
    QImage icon() override;
    // Puts the file into the pool once and registers the photo under the pool copy; true
    // while the copy stands (or is under way).
    bool copyToPool(bool inBackground) override;
    // The full picture, loaded synchronously through the cache.
    QImage fullImage() override;
    // The picture fitted into the size, loaded synchronously through the cache.
    QImage scaledImage(const QSize &size) override;
    QString pictureFile() const override;
    bool isImage() const override;
    // A photo is broken while its file stays as it was when it could not be read (ETFileStamp):
    // a file that comes back or is written anew is looked at again. setBroken(true) takes the
    // file as it stands now.
    void setBroken(bool broken) override;
    // Marks the photo broken for the file as it stood when the read that failed began, so that
    // a file made whole while it was being read is never covered by the mark.
    void markBroken(const ETFileStamp &asRead);
    // A mark the file has outgrown is dropped when it is asked for (a stat, no read), and the
    // views that show the photo are told on its thread, so that they draw it again and ask
    // for its picture. The window's thread, which asks at every paint, does not wait on the
    // file: it gets the mark as it stands, and the file is looked at away from it
    // (ETPhotoLooks), which drops an outgrown mark through takeStamp.
    bool isBroken() const override;
    // The mark as it stands, without looking at the file.
    bool isMarkedBroken() const { return m_markedBroken; }
    // The file's stamp as a look found it: a mark it has outgrown is dropped (and the views
    // told). Whether the photo is unmarked now.
    bool takeStamp(const ETFileStamp &now);
    // The size imageSize gives and the capture time dateTime gives, as far as known without
    // asking the disk (what the window's thread asks); false while the current file's facts
    // were not read (ETPhotoLooks::whenFactsKnown reads them away from it).
    bool knownFacts(QSize *size, QDateTime *captured) const;

    // Photo prints (ETProduct) only.
    bool acceptsProduct(ETProductAbstract *product) override;
    bool isValid() override;
    // The catalogue holds a product of that key account that is not a photo product.
    bool supportsKeyAccount(int keyAccountId) override;
    void writeOrderXml(QDomDocument &document, QDomNode parent, int quantity, ETProductAbstract *product,
                       int position) override;
    // "FILE=<pool name>.jpg" and "ORGFILE=<customer's file name>".
    QStringList orderTextLines() override;
    // A link to the file around an 80 pixels wide picture of it; nothing without a file.
    QStringList orderHtmlLines(const QString &fileName) override;
    // 0 for a product the photo does not take; otherwise scaleRatio of the product's print
    // size turned like the photo. UnknownResolution on the window's thread while the photo's
    // size is not known (knownImageSize).
    double resolutionRatio(ETProductAbstract *product) override;

    // Class 4 without effects.
    virtual QImage fullImage(ETImageMetaData *metadata, int requestMode);
    // scaledImageEx with smooth scaling, the aspect ratio kept and no effects.
    virtual QImage scaledImageFx(const QSize &size, int requestMode, ETImageMetaData *metadata);
    // Class 1 without effects.
    virtual QImage thumbnail(int requestMode);
    virtual QImage scaledImageEx(const QSize &size, Qt::TransformationMode transformation,
                                 Qt::AspectRatioMode aspectRatio, int requestMode, ETImageFXs effects,
                                 ETImageMetaData *metadata);
    virtual QImage image(ETImageCacheSizeDescription sizeClass, int requestMode, ETImageFXs effects,
                         ETImageMetaData *metadata);
    // The full picture for printing, read past the cache; when it cannot be read whole, at
    // half, a quarter, ... down to a sixteenth of its size. The reduction is the divisor used:
    // 1 for the whole picture, 32 when nothing could be read.
    virtual QImage loadForPrint(int *reduction);
    // The attributes of the photo's "part" element of an order position.
    virtual void writeOrderPart(QDomDocument &document, QDomElement part, int partId);
    // The smaller of photo width / size width and photo height / size height; 0 for an
    // empty size or a photo of unknown size.
    virtual double scaleRatio(const QSize &size);
    // The photo of the file's copy in the folder (made under a free name, write-protected
    // and linked to this photo as its original). This photo keeps its own file: the basket,
    // other products and the picture lists that show it are not concerned by one product's
    // copy. A copy made earlier into the folder serves again while its file stands; a copy
    // whose file went away is made again from the photo it was copied from. A file that lies
    // in the folder already is only write-protected and its photo is the answer; so is this
    // photo when its file is missing (logged). Null when the copy fails, with why it could
    // not be written in `failure` when given.
    virtual ETImage *copyToDirectory(const QDir &folder, ETWriteFailure *failure = nullptr);
    // copyToDirectory in its three steps, for a caller that keeps the disk away from the
    // window's thread: what the copy needs of this photo and those it was copied from, taken
    // here; then ETImageFolderCopy::make on any thread; then the photo the copy came to, as
    // copyToDirectory answers it (null for a copy that failed or was not made).
    ETImageFolderCopy folderCopy(const QDir &folder);
    ETImage *takeFolderCopy(const ETImageFolderCopy &copy);
    // The standing copy of the file in the folder made by copyToDirectory; null without one.
    ETImage *copyIn(const QDir &folder) const;
    // For a copy made by copyToDirectory whose file was taken away again (a save that
    // failed): the photo it was made from no longer counts it as its copy, and neither the
    // registry nor the image cache knows its file any more, so that the next copy into the
    // folder chooses its name as if this one had never been made. The object stays: views
    // may still hold it.
    void withdrawCopy();
    // Tells the views that a picture of the size class arrived (or turned out unreadable, or
    // the file that could not be read changed, or the size the views waited for is known);
    // a thumbnail also renews the scaled list icon.
    virtual void emitImageDataChanged(ETImageCacheSizeDescription sizeClass);
    // From the photo's data, on any thread, once the EXIF data of its file has been read:
    // the first time, exifIsLoaded is emitted on the photo's thread.
    void noteExifRead();

    // "FILE<n>=<pool name>.jpg", without n for n up to 1.
    QString fileLine(int n);

    // A new photo of the picture: saved as JPEG into the run directory, copied into the pool
    // and linked to the original. Not entered in the item registry under a file of its own.
    // Null when the picture cannot be written. The caller owns the photo.
    static ETImage *createFromQImage(const QImage &picture, ETImage *original);
    // The two halves of createFromQImage. The picture written as a JPEG file of its own in
    // the run directory, callable on any thread; empty when it cannot be written.
    static QString writeTemporaryPicture(const QImage &picture);
    // On the GUI thread: the photo of a file that writeTemporaryPicture wrote, copied into
    // the pool and linked to the original; null when that fails. The file is removed.
    static ETImage *createFromFile(const QString &file, ETImage *original);

    // The picture in the file fitted into the size with the aspect ratio kept (an invalid
    // size reads it whole), turned as the image cache turns it; a null image when it cannot
    // be read. For readers on other threads that hold a path, not a photo.
    static QImage readFitted(const QString &file, const QSize &size);

signals:
    void imageDataChanged(ETImage *photo, ETImageCacheSizeDescription sizeClass);
    // Once per photo: its file's EXIF data has been read, by a header read of its size or
    // capture time or by a look at its facts away from the window's thread. What the EXIF
    // data told (capture time, turn) is known from then on.
    void exifIsLoaded(ETImage *photo);

protected:
    bool event(QEvent *event) override;
    // Reads the thumbnail straight from the file, turned and framed, and records the pixel
    // size as the file stores it.
    void createIcon() override;

private:
    // The next photo of the chain of originals (null without one).
    ETImage *directOriginal() const;
    // This photo, then the photos it was copied from (copyToDirectory), each once.
    QList<ETImage *> copiedChain();
    // scaleRatio of a photo of the size `own`.
    static double fitRatio(const QSize &own, const QSize &size);
    // Tells the views once a look has read the size, unless that is asked already.
    void tellWhenSizeKnown();

    std::unique_ptr<ETImageData> m_data;
    // Whether the photo is marked broken, and the file as it stood when the read that failed
    // began. A mark is dropped by takeStamp, which any thread may call.
    mutable QMutex m_brokenMutex;
    mutable std::atomic_bool m_markedBroken{false};
    ETFileStamp m_brokenStamp;
    int m_usageCount = 0;
    QImage m_smallImage;
    // The copies copyToDirectory made, by absolute folder path, and for such a copy the
    // photo it was made from.
    QHash<QString, QPointer<ETImage>> m_folderCopies;
    QPointer<ETImage> m_copiedFrom;
    // Made by createFromFile: its file was the program's, never the customer's.
    bool m_computed = false;
    // A look at the facts that tellWhenSizeKnown waits for has not answered yet.
    bool m_sizeWatched = false;
    std::atomic_bool m_exifRead{false};
};
