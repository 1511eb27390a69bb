/*
 * Describes an order's image DVD by means of the print jobs of the same order. addImagesJob()
 * collects them, prepareHeavyStuff() puts the list into the chosen sequence, and toOrderTxt() and
 * buildZARO() write the list as it then stands, so the preparation has to come first. The options
 * are read at these steps and not copied at construction, so later changes to them still count.
 */
#include "order/etimagedvdjob.h"

#include "catalog/etproductimagedvd.h"
#include "catalog/etproductregistry.h"
#include "core/etordertextvalue.h"
#include "core/etxmlhelpers.h"
#include "items/etimage.h"
#include "items/etorderableitem.h"
#include "items/etwindowpicturewait.h"
#include "order/etoptimizejobimages.h"
#include "order/etorderitem.h"
#include "order/etdvdoptions.h"

#include <QList>

#include <algorithm>

ETImageDvDJob::ETImageDvDJob(ETDVDOptions *options)
    : m_options(options)
{
}

void ETImageDvDJob::addImagesJob(ETOptimizeJobImages *job)
{
    // Basket lines that share a print job offer it repeatedly; the check keeps its picture from
    // appearing twice.
    if (job && !m_imagesJobs.contains(job))
        m_imagesJobs.append(job);
}

bool ETImageDvDJob::prepareHeavyStuff(bool)
{
    // Without options the pictures are sorted by capture date. BasketOrder matches neither branch
    // and leaves the list as it is. The sorts are stable, so pictures with equal names or times
    // keep their relative order.
    const int order = m_options ? m_options->sortOrder() : ETDVDOptions::ByCaptureDate;
    if (order == ETDVDOptions::ByFileName) {
        std::stable_sort(m_imagesJobs.begin(), m_imagesJobs.end(),
                         [](const ETOptimizeJobImages *a, const ETOptimizeJobImages *b) {
                             return a->imageFileName() < b->imageFileName();
                         });
    } else if (order == ETDVDOptions::ByCaptureDate) {
        // The comparisons below read the capture times, so these have to be there first. On
        // failure the list stays unsorted.
        if (!captureTimesKnown())
            return false;
        std::stable_sort(m_imagesJobs.begin(), m_imagesJobs.end(),
                         [](const ETOptimizeJobImages *a, const ETOptimizeJobImages *b) {
                             return a->imageDateTime() < b->imageDateTime();
                         });
    }
    return true;
}

bool ETImageDvDJob::captureTimesKnown() const
{
    ETWindowPictureWait *wait = ETWindowPictureWait::current();
    // Without a current wait nothing is fetched ahead, and the sort uses the times as the jobs
    // give them.
    if (!wait)
        return true;
    QList<ETImage *> photos;
    for (const ETOptimizeJobImages *job : m_imagesJobs)
        photos.append(job->image());
    return wait->awaitFacts(photos);
}

QString ETImageDvDJob::musicFile() const
{
    // "$CONTENT" is written literally and not resolved here. The style "Chillout" gives
    // "$CONTENT/01/IDVD1/chillout.mp3".
    return QStringLiteral("$CONTENT/01/IDVD1/%1.mp3").arg(m_options ? m_options->style().toLower() : QString());
}

QString ETImageDvDJob::toOrderTxt(int *, int *, int *)
{
    QStringList lines;
    if (const ETProductImageDVD *product = ETProductRegistry::instance()->imageDvdProduct(1)) {
        for (const QString &line : product->orderTxtLines())
            lines.append(orderTextValue(line));
    }
    lines.append(QStringLiteral("ALCONTENTID=ImageDVD"));
    lines.append(QStringLiteral("QTY=1"));
    lines.append(QStringLiteral("OPTIMIZE=1"));
    const qsizetype count = m_imagesJobs.size();
    // FILE names the middle picture: index 2 for four or five pictures, index 0 for one. An empty
    // list has no index 0, so the line is left out.
    if (count > 0)
        lines.append(orderLine(QStringLiteral("FILE"), 0, m_imagesJobs.at(count / 2)->poolFileName()));
    // "Chillout" gives 9. A style name outside the table gives 0, as do missing options.
    lines.append(orderLine(QStringLiteral("DVDSTYLE"), 0, m_options ? m_options->styleNumber() : 0));
    lines.append(orderLine(QStringLiteral("MFILE1"), 0, musicFile()));
    lines.append(orderLine(QStringLiteral("DVDTITLE"), 0, m_options ? m_options->title() : QString()));
    const int seconds = m_options ? m_options->secondsPerImage() : 5;
    for (qsizetype j = 0; j < count; ++j) {
        // Pictures are numbered from 1, and the file and duration lines of one picture share its
        // number.
        lines.append(orderLine(QStringLiteral("IFILE"), int(j + 1), m_imagesJobs.at(j)->poolFileName()));
        lines.append(orderLine(QStringLiteral("DVDIMAGEDURATION"), int(j + 1), seconds));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void ETImageDvDJob::buildZARO(QDomDocument &document, QDomElement parent, int *partCounter)
{
    QDomElement position = appendChildElement(document, parent, QStringLiteral("orderposition"));
    const int pos = partCounter ? *partCounter : 0;
    // Without an order line or its item the position is still written, but lacks these attributes.
    if (m_dvdOrderItem && m_dvdOrderItem->item())
        m_dvdOrderItem->item()->writeOrderAttributes(document, position, 1, m_dvdOrderItem->product(), pos);
    // The whole DVD moves the shared counter by one, however many pictures it holds. Its parts use
    // a counter of their own that starts at 0.
    if (partCounter)
        ++*partCounter;
    QDomElement parts = appendChildElement(document, position, QStringLiteral("parts"));
    int ownCounter = 0;
    const int seconds = m_options ? m_options->secondsPerImage() : 5;
    for (ETOptimizeJobImages *job : std::as_const(m_imagesJobs)) {
        QDomElement part = addPartElement(document, parts, &ownCounter, QStringLiteral("cdfile"), -1, -1);
        part.setAttribute(QStringLiteral("filename"), job->poolFilePath());
        // The size is capped before the cast, so a file of 3000000000 bytes is written as
        // 2147483647.
        part.setAttribute(QStringLiteral("filesize"), int(qMin<qint64>(job->poolFileSize(), INT_MAX)));
        part.setAttribute(QStringLiteral("duration"), seconds);
    }
    // The music follows the pictures and uses the same counter as they do.
    QDomElement track = addPartElement(document, parts, &ownCounter, QStringLiteral("track"), -1, -1);
    track.setAttribute(QStringLiteral("filename"), musicFile());
    QDomElement printfun = appendChildElement(document, position, QStringLiteral("printfun"));
    printfun.setAttribute(QStringLiteral("title"), orderTextValue(m_options ? m_options->title() : QString()));
    printfun.setAttribute(QStringLiteral("style"), m_options ? m_options->styleNumber() : 0);
    printfun.setAttribute(QStringLiteral("content_id"), QStringLiteral("ImageDVD"));
}
