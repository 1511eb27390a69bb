#include "order/etoptimizejobcard.h"

#include "catalog/etproductabstract.h"
#include "core/etfilehandler.h"
#include "core/etxmlhelpers.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpagerenderer.h"
#include "document/etphotofunrenderhints.h"
#include "document/etphotofunrenderoptions.h"
#include "items/etitemcard.h"

#include <QDebug>

namespace {

// The largest card print accepted from a product list: 20000 x 20000 pixels.
constexpr qint64 kCardLargestPixels = qint64(20000) * 20000;

} // namespace

ETOptimizeJobCard::ETOptimizeJobCard(ETItemCard *item)
    : m_item(item)
{
}

QFileInfo ETOptimizeJobCard::poolFile()
{
    if (!m_poolFile) {
        const QFileInfo file = newPoolFile(QStringLiteral("I.jpg"));
        if (file.filePath().isEmpty())
            return QFileInfo();
        m_poolFile = file;
    }
    return *m_poolFile;
}

QList<QFileInfo> ETOptimizeJobCard::files() const
{
    return m_poolFile ? QList<QFileInfo>{*m_poolFile} : QList<QFileInfo>{};
}

bool ETOptimizeJobCard::prepareHeavyStuff(bool)
{
    const ETProductAbstract *product = m_item ? m_item->product() : nullptr;
    const QSize size = product ? product->printSize() : QSize();
    if (size.width() <= 0 || size.height() <= 0 || qint64(size.width()) * size.height() > kCardLargestPixels) {
        qWarning().noquote() << QStringLiteral("ETOptimizeJobCard: no usable print size %1 x %2")
                                    .arg(size.width())
                                    .arg(size.height());
        return false;
    }
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    image.fill(Qt::white);
    const ETPhotoFunModel *card = m_item->model();
    ETPhotoFunPage *page = card && !card->pages().isEmpty() ? card->pages().first() : nullptr;
    if (!page)
        qWarning("ETOptimizeJobCard::prepareHeavyStuff page ist null");
    ETPhotoFunPageRenderer::paintToImage(ETPhotoFunRenderOptions(), &image, page, ETPhotoFunRenderHints(), 0x170);
    emit workingOnImage(image);
    const QFileInfo target = poolFile();
    return !target.filePath().isEmpty() && ETFileHandler().saveQImageAsJPEG(image, target, ETExifInfo());
}

QString ETOptimizeJobCard::toOrderTxt(int *, int *, int *)
{
    return orderLine(QStringLiteral("FILE"), 0, poolFile().fileName());
}

void ETOptimizeJobCard::buildZARO(QDomDocument &document, QDomElement parent, int *)
{
    QDomElement parts = appendChildElement(document, parent, QStringLiteral("parts"));
    int ownCounter = 0;
    QDomElement part = addPartElement(document, parts, &ownCounter, QStringLiteral("file"), 1, -1);
    const QFileInfo file(poolFile().absoluteFilePath());
    part.setAttribute(QStringLiteral("filename"), partFileName(file));
    part.setAttribute(QStringLiteral("filesize"), file.size());
}
