/*
 * Prepares a gift as a series of image jobs, one for each image area found when the object is
 * constructed. Preparing, listing files and writing the order records each walk that series in the
 * same order. The numbering of both records is kept inside this job.
 */
#include "order/etoptimizejobgift.h"

#include "core/etxmlhelpers.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpagelistmodel.h"
#include "items/etitemgift.h"
#include "order/etoptimizejobarea.h"

#include <QDebug>

ETOptimizeJobGift::ETOptimizeJobGift(ETItemGift *item)
    : m_item(item)
{
    const ETPhotoFunModel *gift = item ? item->model() : nullptr;
    // Without an item or a page list there are no children, which ends in the warning below but
    // leaves the object usable.
    if (gift && gift->pageListModel()) {
        for (ETPhotoFunArea *area : gift->pageListModel()->areas(ETPhotoFunArea::ImageType)) {
            if (auto *image = dynamic_cast<ETPhotoFunImage *>(area)) {
                auto *child = new ETOptimizeJobImageArea(item, image);
                connect(child, &ETOptimizeJob::failureReported, this, &ETOptimizeJob::failureReported);
                m_children.append(child);
            }
        }
    }
    if (m_children.isEmpty())
        qWarning("Komisches Geschenk ohne Imageareas?");
}

ETOptimizeJobGift::~ETOptimizeJobGift()
{
    qDeleteAll(m_children);
}

bool ETOptimizeJobGift::prepareHeavyStuff(bool)
{
    // The pictures of a gift are always rendered.
    for (ETOptimizeJobImageArea *child : std::as_const(m_children)) {
        // Stops at the first failure; a gift without children counts as prepared.
        if (!child->prepareHeavyStuff(false))
            return false;
    }
    return true;
}

QList<QFileInfo> ETOptimizeJobGift::files() const
{
    QList<QFileInfo> all;
    for (const ETOptimizeJobImageArea *child : m_children)
        all.append(child->files());
    return all;
}

QString ETOptimizeJobGift::toOrderTxt(int *, int *, int *)
{
    // The counters start afresh for each gift and run on through its images.
    int fileCounter = 1;
    int textCounter = 1;
    int pdfCounter = 1;
    QStringList texts;
    for (ETOptimizeJobImageArea *child : std::as_const(m_children)) {
        const QString text = child->toOrderTxt(&fileCounter, &textCounter, &pdfCounter);
        // Empty texts are dropped, so the join leaves no blank lines for them.
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts.join(QLatin1Char('\n'));
}

void ETOptimizeJobGift::buildZARO(QDomDocument &document, QDomElement parent, int *)
{
    QDomElement parts = appendChildElement(document, parent, QStringLiteral("parts"));
    // Parts are counted from 0 within this element, and the caller's counter is not advanced.
    int ownCounter = 0;
    for (ETOptimizeJobImageArea *child : std::as_const(m_children))
        child->buildZARO(document, parts, &ownCounter);
}
