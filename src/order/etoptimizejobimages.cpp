/*
 * Makes one print file from a picture and records it for several order entries, each with its
 * quantity and product. Entries are added first; prepareHeavyStuff then cuts, scales and saves the
 * picture, or points to the customer's file when originals are wanted. The file is remembered at
 * its first choice, and both order records name it. Preparation therefore has to come before the
 * records, or they could name a file other than the one delivered.
 */
#include "order/etoptimizejobimages.h"

#include "catalog/etproductabstract.h"
#include "core/etordertextvalue.h"
#include "core/etsafefile.h"
#include "core/etxmlhelpers.h"
#include "items/etimage.h"
#include "items/etimagemetadata.h"
#include "items/imageeffects.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"
#include "platform/jpegcodec/etexifinfo.h"

#include <QDebug>

#include <memory>
#include <utility>

namespace {

// A lower bound for the scaling target: a print height of 800 is raised to 1000, while 1800 stays.
constexpr int kImagesJobMinimumHeight = 1000;

// The EXIF orientation that turns a picture by that many quarter turns clockwise.
int imagesJobQuarterTurnOrientation(int quarterTurns)
{
    // The remainder keeps the sign of a negative number, so 4 is added before the second one: -1
    // becomes 3 and gives 8, and 5 becomes 1 and gives 6.
    switch (((quarterTurns % 4) + 4) % 4) {
    case 1:
        return 6;
    case 2:
        return 3;
    case 3:
        return 8;
    default:
        return 1;
    }
}

} // namespace

ETOptimizeJobImages::ETOptimizeJobImages(ETOrder *order, ETImage *image)
    : m_order(order)
    , m_image(image)
{
}

ETOptimizeJobImages::~ETOptimizeJobImages() = default;

// The order of the calls matters: the first entry sets the crop and the turning of the shared
// file.
void ETOptimizeJobImages::addEntry(int quantity, ETProductAbstract *product, bool optimise, int cropType,
                                   int quarterTurns)
{
    m_details.append(Detail{quantity, product, optimise, cropType, quarterTurns});
}

int ETOptimizeJobImages::cropType() const
{
    // Without entries the type is 1, for which imagesJobRatio gives no cut.
    return m_details.isEmpty() ? 1 : m_details.first().cropType;
}

// Returns the product with the greatest print height, so that one file serves all entries. The
// list must not be empty, as qFatal ends the program. Of heights 1000, 1500 and 1500 the second
// entry wins. An entry without a product counts as -1 and gives way to any product.
ETProductAbstract *ETOptimizeJobImages::smallestProduct() const
{
    if (m_details.isEmpty())
        qFatal("Programmfehler: myDetails darf nicht leer sein in ETOptimizeJobImages::smallestProduct()");
    ETProductAbstract *tallest = nullptr;
    int tallestHeight = 0;
    for (const Detail &detail : m_details) {
        const int height = detail.product ? detail.product->printSize().height() : -1;
        if (!tallest || height > tallestHeight) {
            tallest = detail.product;
            tallestHeight = height;
        }
    }
    return tallest;
}

QFileInfo ETOptimizeJobImages::poolFileInfo(bool useOriginalFiles)
{
    // Once a file is chosen the argument no longer matters. A failed choice is not remembered, so
    // the next call tries again.
    if (!m_poolFile) {
        if (useOriginalFiles && m_image)
            m_poolFile = m_image->fileInfo();
        else {
            const QFileInfo file = newPoolFile(QStringLiteral("I.jpg"));
            if (!file.filePath().isEmpty())
                m_poolFile = file;
            else
                return QFileInfo();
        }
    }
    return *m_poolFile;
}

QString ETOptimizeJobImages::poolFileName()
{
    return poolFileInfo(false).fileName();
}

QString ETOptimizeJobImages::poolFilePath()
{
    return poolFileInfo(false).absoluteFilePath();
}

qint64 ETOptimizeJobImages::poolFileSize()
{
    QFileInfo file = poolFileInfo(false);
    // QFileInfo caches what it has read, and the file may have been chosen before it was written,
    // so its size is read anew.
    file.refresh();
    return file.size();
}

QString ETOptimizeJobImages::imageFileName() const
{
    return m_image ? m_image->fileInfo().fileName() : QString();
}

QDateTime ETOptimizeJobImages::imageDateTime() const
{
    return m_image ? m_image->dateTime() : QDateTime();
}

namespace {

// The rectangle kept when a picture of that size is cut to width / height = ratio inside a
// one-pixel frame; null when the picture has that ratio exactly and stays whole.
QRect imagesJobCropRect(const QSize &size, double ratio)
{
    const int width = size.width();
    const int height = size.height();
    const double current = double(width) / double(height);
    // Compared exactly: 3000 by 2000 at 1.5 stays whole and loses no frame.
    if (ratio == current)
        return QRect();
    if (ratio < current) {
        // Too wide, so the sides are cut. 4000 by 2000 at 1.5 keeps 3000 columns, less the frame:
        // x 500, y 1, 2998 by 1998. The margin of at least 2 leaves a pixel on the left even when
        // rounding finds nothing to cut.
        const int newWidth = int(height * ratio);
        const int margin = qMax(2, width - newWidth);
        return QRect(margin / 2, 1, newWidth - 2, height - 2);
    }
    // Too high, so top and bottom are cut. 4000 by 3000 at 1.5 keeps 2666 rows with a margin of
    // 334: x 1, y 167, 3998 by 2664.
    const int newHeight = int(width / ratio);
    const int margin = qMax(2, height - newHeight);
    return QRect(1, margin / 2, width - 2, newHeight - 2);
}

double imagesJobRatio(int cropType)
{
    if (cropType == 2)
        return 1.5;
    if (cropType == 3)
        return 1.3333333333333333;
    // Zero tells renderPrint to leave the proportions alone.
    return 0;
}

} // namespace

// Cuts the picture in its own frame without turning it, so a portrait picture given a landscape
// ratio loses height.
QImage ETOptimizeJobImages::cropToRatio(const QImage &picture, double ratio)
{
    if (picture.height() <= 0)
        return picture;
    const QRect kept = imagesJobCropRect(picture.size(), ratio);
    return kept.isNull() ? picture.copy() : copyImageRect(picture, kept);
}

QImage ETOptimizeJobImages::renderPrint(const QImage &picture, int cropType, int targetHeight, int quarterTurns,
                                        ETImageMetaData *metadata)
{
    if (picture.isNull())
        return QImage();
    // The print is made landscape: a portrait picture is taken as turned a quarter clockwise,
    // cut and scaled in that turned frame, and turned back by the quarter turns wanted. The
    // turned frame is only computed: the pixels are cut and scaled where they lie, and only
    // the small result is turned, once.
    const bool portrait = picture.height() > picture.width();
    // A portrait of 3000 by 4000 is measured as 4000 by 3000. At ratio 1.5 the kept area is x 167,
    // y 1, 2664 by 3998 in the picture's own frame.
    const QSize turned = portrait ? picture.size().transposed() : picture.size();
    const double ratio = imagesJobRatio(cropType);
    QRect kept = ratio > 0 ? imagesJobCropRect(turned, ratio) : QRect();
    // A null rectangle stands for no cut, either because no ratio is wanted or because it already
    // fits.
    if (kept.isNull())
        kept = QRect(QPoint(0, 0), turned);
    // A point (x, y) of the turned picture is the point (y, H - 1 - x) of the picture.
    const QRect source = portrait ? QRect(kept.y(), picture.height() - kept.x() - kept.width(), kept.height(), kept.width())
                                  : kept;
    QImage print = source == picture.rect() ? picture : copyImageRect(picture, source);
    // The scaling below only shrinks; a picture smaller than the target keeps its size.
    const int target = qMax(kImagesJobMinimumHeight, targetHeight);
    // Scaled to the target height of the turned frame, its last column dropped: in the
    // picture's own frame that is its width and its top row.
    if (portrait && target < print.width()) {
        print = print.scaledToWidth(target, Qt::SmoothTransformation);
        print = copyImageRect(print, QRect(0, 1, print.width(), print.height() - 1));
    } else if (!portrait && target < print.height()) {
        print = print.scaledToHeight(target, Qt::SmoothTransformation);
        print = copyImageRect(print, QRect(0, 0, print.width() - 1, print.height()));
    }
    print = applyExifOrientation(print, imagesJobQuarterTurnOrientation(quarterTurns));
    // Optional: prepareHeavyStuff passes null and sets the orientation in the EXIF data itself.
    if (metadata && !print.isNull()) {
        metadata->setSize(print.size());
        metadata->setOrientation(5);
    }
    return print;
}

bool ETOptimizeJobImages::prepareHeavyStuff(bool useOriginalFiles)
{
    if (useOriginalFiles && m_image) {
        // Replaces a pool file chosen earlier, so the order records name the customer's file and
        // nothing is rendered.
        m_poolFile = m_image->fileInfo();
        return true;
    }
    bool saved = false;
    ETWriteFailure failure;
    if (m_image && !m_details.isEmpty()) {
        ETImageMetaData metadata;
        const Detail &first = m_details.first();
        // Safe from the qFatal in smallestProduct because the list was checked above. Without a
        // product the target height is 0, which renderPrint raises to 1000.
        ETProductAbstract *tallest = smallestProduct();
        const int targetHeight = tallest ? tallest->printSize().height() : 0;
        // Cut, scaled and encoded away from the window's thread, on the decode alone.
        struct Print
        {
            QImage picture;
            QImage print;
            QByteArray jpeg;
        };
        // Shared by this method and the task, so the data lives as long as either of them holds
        // it.
        const auto made = std::make_shared<Print>();
        made->picture = m_image->fullImage(&metadata, 5);
        const int cropType = first.cropType;
        const int quarterTurns = first.quarterTurns;
        // A failed decode ends here without starting the task.
        const bool ran = !made->picture.isNull()
            && awayFromTheWindow([made, cropType, targetHeight, quarterTurns] {
                   // The exchange takes the full picture out of the shared data, so this job's
                   // hold on it ends before the JPEG is encoded.
                   made->print = renderPrint(std::exchange(made->picture, QImage()), cropType, targetHeight,
                                             quarterTurns, nullptr);
                   ETExifInfo exif;
                   exif.orientation = 5;
                   made->jpeg = encodePoolPicture(made->print, exif);
               });
        if (ran && !made->print.isNull()) {
            emit workingOnImage(made->print);
            saved = writePoolPicture(made->jpeg, poolFileInfo(false), &failure);
        }
    }
    // All failures meet here: no picture, no entries, a failed decode or rendering, or a failed
    // write. Only the write is handed the failure record to fill in.
    if (!saved) {
        reportFailure(failure, imageFileName());
        return false;
    }
    return true;
}

QString ETOptimizeJobImages::toOrderTxt(int *, int *, int *)
{
    const ETOrderGroup *basket = ETOrderGroup::instance();
    // One name for all entries, since they share the file; it is chosen now if preparation has not
    // done so.
    const QString fileName = poolFileName();
    // The lab knows a corrected picture by the customer's file, not by the program's copy.
    const QString description = m_image ? m_image->customerFileName() : QString();
    QStringList lines;
    for (const Detail &detail : std::as_const(m_details)) {
        if (detail.product) {
            for (const QString &line : detail.product->orderTxtLines())
                lines.append(orderTextValue(line));
        }
        lines.append(orderLine(QStringLiteral("QTY"), 0, detail.quantity));
        lines.append(orderLine(QStringLiteral("OPTIMIZE"), 0, detail.optimise ? 1 : 0));
        lines.append(orderLine(QStringLiteral("FILE"), 0, fileName));
        lines.append(orderLine(QStringLiteral("ORGFILE"), 0, description));
        lines.append(orderLine(QStringLiteral("PAPERTYPE"), 0, basket->paperType()));
        // The empty line separates this entry's block from the next one.
        lines.append(QString());
    }
    return lines.join(QLatin1Char('\n'));
}

void ETOptimizeJobImages::buildZARO(QDomDocument &document, QDomElement parent, int *partCounter)
{
    const ETOrderGroup *basket = ETOrderGroup::instance();
    for (const Detail &detail : std::as_const(m_details)) {
        QDomElement position = appendChildElement(document, parent, QStringLiteral("orderposition"));
        // The counter numbers order positions here, not parts: starting at 3, two entries get 3
        // and 4 and leave it at 5. Without a counter each position is 0.
        const int pos = partCounter ? *partCounter : 0;
        if (m_image)
            m_image->writeOrderAttributes(document, position, detail.quantity, detail.product, pos);
        // Paper type 1 is left unsaid in the XML, whereas the order text writes it in every block.
        if (basket->paperType() != 1)
            position.setAttribute(QStringLiteral("paper_type"), basket->paperType());
        QDomElement parts = appendChildElement(document, position, QStringLiteral("parts"));
        QDomElement part = appendChildElement(document, parts, QStringLiteral("part"));
        const QFileInfo file = poolFileInfo(false);
        // A fresh object made from the path reads the size as it is now, not one cached before the
        // file was written.
        QFileInfo sized(file.absoluteFilePath());
        // Each position holds a single part, so its id is 0.
        part.setAttribute(QStringLiteral("order_part_id"), 0);
        part.setAttribute(QStringLiteral("filename"), partFileName(file));
        part.setAttribute(QStringLiteral("filesize"), sized.size());
        part.setAttribute(QStringLiteral("text"), m_image ? m_image->customerFileName() : QString());
        part.setAttribute(QStringLiteral("type"), QStringLiteral("file"));
        if (partCounter)
            ++*partCounter;
    }
}
