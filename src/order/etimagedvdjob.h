#pragma once

#include "order/etoptimizejob.h"

class ETDVDOptions;
class ETOptimizeJobImages;
class ETOrderItem;

// The image DVD of an order: a slide show of the order's photo prints. It writes no file
// of its own; it puts the print jobs into show order and describes the DVD, pointing at
// their production files.
class ETImageDvDJob : public ETOptimizeJob
{
    Q_OBJECT

public:
    explicit ETImageDvDJob(ETDVDOptions *options);

    // Each print job once.
    void addImagesJob(ETOptimizeJobImages *job);
    void setDvdOrderItem(ETOrderItem *item) { m_dvdOrderItem = item; }
    ETOrderItem *dvdOrderItem() const { return m_dvdOrderItem; }
    const QList<ETOptimizeJobImages *> &imagesJobs() const { return m_imagesJobs; }

    // Sorts the show by the options' order; equal keys keep the basket's order.
    bool prepareHeavyStuff(bool useOriginalFiles) override;
    QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter) override;
    void buildZARO(QDomDocument &document, QDomElement parent, int *partCounter) override;

    // "$CONTENT/01/IDVD1/<style in lower case>.mp3".
    QString musicFile() const;

private:
    // While the window waits for the preparation, the capture times the show is sorted by
    // are read away from its thread; false when the wait was cancelled.
    bool captureTimesKnown() const;

    ETDVDOptions *m_options;
    ETOrderItem *m_dvdOrderItem = nullptr;
    QList<ETOptimizeJobImages *> m_imagesJobs;
};
