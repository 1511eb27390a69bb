#pragma once

#include "items/etitemprintfun.h"

class ETPhotoFunModelGift;

// A gift in the basket; it takes only the very product of its document.
class ETItemGift : public ETItemPrintFun
{
    Q_OBJECT

public:
    // Takes the document.
    explicit ETItemGift(ETPhotoFunModelGift *model);

    bool acceptsProduct(ETProductAbstract *product) override;
    ETProductAbstract *productOfModel() const override;
    ETPhotoFunModelGift *giftModel() const;

protected:
    ETOptimizeJob *createJob() override;
    void writeJobParts(QDomDocument &document, QDomElement orderPosition) override;
};
