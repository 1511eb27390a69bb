/*
 * Renders each page of a card to a JPEG at the product's print size and names these files in the
 * order text and the XML. steps() sets the length of the loops and poolFile gives the same file
 * for the same index on each call, which keeps picture, text line and XML part together.
 * prepareHeavyStuff has to run before buildZARO, which reads the sizes of the saved files.
 */
#include "order/etoptimizejobcard.h"

#include "catalog/etproductabstract.h"
#include "core/etsafefile.h"
#include "core/etxmlhelpers.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpagerenderer.h"
#include "document/etphotofunrenderhints.h"
#include "document/etphotofunrenderoptions.h"
#include "items/etitemcard.h"
#include "platform/jpegcodec/etexifinfo.h"

#include <QDebug>

#include <algorithm>

namespace {

// The largest card print accepted from a product list: 20000 x 20000 pixels.
constexpr qint64 kCardLargestPixels = qint64(20000) * 20000;

} // namespace

ETOptimizeJobCard::ETOptimizeJobCard(ETItemCard *item)
    : m_item(item)
{
}

int ETOptimizeJobCard::pageCount() const
{
    const ETPhotoFunModel *card = m_item ? m_item->model() : nullptr;
    return card ? int(card->pages().size()) : 0;
}

// At least 1, so a card without pages still goes through the loops once.
int ETOptimizeJobCard::steps() const
{
    return std::max(pageCount(), 1);
}

// Names are made on demand and kept: asking for page 2 on an empty list makes those for 0, 1 and
// 2. When no name can be had, an empty QFileInfo is returned and nothing is stored, so a later
// call tries again.
QFileInfo ETOptimizeJobCard::poolFile(int page)
{
    if (page < 0)
        return QFileInfo();
    while (m_poolFiles.size() <= page) {
        const QFileInfo file = newPoolFile(QStringLiteral("I.jpg"));
        if (file.filePath().isEmpty())
            return QFileInfo();
        m_poolFiles.append(file);
    }
    return m_poolFiles.at(page);
}

QList<QFileInfo> ETOptimizeJobCard::files() const
{
    return m_poolFiles;
}

bool ETOptimizeJobCard::prepareHeavyStuff(bool)
{
    const ETProductAbstract *product = m_item ? m_item->product() : nullptr;
    const QSize size = product ? product->printSize() : QSize();
    // A missing product gives an invalid size and fails here too, so m_item is not null below. The
    // product is taken in 64 bits because 50000 x 50000 would overflow an int.
    if (size.width() <= 0 || size.height() <= 0 || qint64(size.width()) * size.height() > kCardLargestPixels) {
        qWarning().noquote() << QStringLiteral("ETOptimizeJobCard: no usable print size %1 x %2")
                                    .arg(size.width())
                                    .arg(size.height());
        return false;
    }
    const ETPhotoFunModel *card = m_item->model();
    const QList<ETPhotoFunPage *> pages = card ? card->pages() : QList<ETPhotoFunPage *>();
    if (pages.isEmpty())
        qWarning("ETOptimizeJobCard::prepareHeavyStuff page ist null");
    for (int index = 0; index < steps(); ++index) {
        QImage image(size, QImage::Format_RGB32);
        if (image.isNull())
            return false;
        // A new QImage holds undefined pixels, so it is filled before painting.
        image.fill(Qt::white);
        // value() gives null past the end, as happens in the single pass for a card without pages.
        ETPhotoFunPage *page = pages.value(index);
        ETPhotoFunPageRenderer::paintToImage(ETPhotoFunRenderOptions(), &image, page, ETPhotoFunRenderHints(), 0x170);
        emit workingOnImage(image);
        ETWriteFailure failure;
        // The first failure ends the job; pictures saved for earlier pages stay listed in files().
        if (!savePoolPicture(image, poolFile(index), ETExifInfo(), &failure)) {
            reportFailure(failure);
            return false;
        }
    }
    return true;
}

QString ETOptimizeJobCard::toOrderTxt(int *, int *, int *)
{
    QStringList lines;
    // The first file carries number 0 and the next ones count from 2, so three pages give 0, 2, 3.
    for (int index = 0; index < steps(); ++index)
        lines.append(orderLine(QStringLiteral("FILE"), index == 0 ? 0 : index + 1, poolFile(index).fileName()));
    return lines.join(QLatin1Char('\n'));
}

void ETOptimizeJobCard::buildZARO(QDomDocument &document, QDomElement parent, int *)
{
    QDomElement parts = appendChildElement(document, parent, QStringLiteral("parts"));
    int ownCounter = 0;
    for (int index = 0; index < steps(); ++index) {
        QDomElement part = addPartElement(document, parts, &ownCounter, QStringLiteral("file"), index + 1, -1);
        // Built anew from the path, since a QFileInfo may cache its answers and the stored one was
        // made before the picture was saved.
        const QFileInfo file(poolFile(index).absoluteFilePath());
        part.setAttribute(QStringLiteral("filename"), partFileName(file));
        part.setAttribute(QStringLiteral("filesize"), file.size());
    }
}
