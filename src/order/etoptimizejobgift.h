#pragma once

#include "order/etoptimizejob.h"

class ETItemGift;
class ETOptimizeJobImageArea;

// The preparation of a photo gift: one gift-form area job per picture frame of the gift's
// document, which it owns and runs itself.
class ETOptimizeJobGift : public ETOptimizeJob
{
    Q_OBJECT

public:
    explicit ETOptimizeJobGift(ETItemGift *item);
    ~ETOptimizeJobGift() override;

    ETItemGift *item() const { return m_item; }
    const QList<ETOptimizeJobImageArea *> &children() const { return m_children; }

    bool prepareHeavyStuff(bool useOriginalFiles) override;
    int steps() const override { return int(m_children.size()); }
    QList<QFileInfo> files() const override;
    QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter) override;
    void buildZARO(QDomDocument &document, QDomElement parent, int *partCounter) override;

private:
    ETItemGift *m_item;
    QList<ETOptimizeJobImageArea *> m_children;
};
