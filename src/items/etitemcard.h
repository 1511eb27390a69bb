#pragma once

#include "items/etitemprintfun.h"

class ETPhotoFunModelCard;

// A greeting card in the basket; its product is named after its product type.
class ETItemCard : public ETItemPrintFun
{
    Q_OBJECT

public:
    // Takes the document.
    explicit ETItemCard(ETPhotoFunModelCard *model);

    bool acceptsProduct(ETProductAbstract *product) override;
    ETProductAbstract *productOfModel() const override;
    ETPhotoFunModelCard *cardModel() const;

protected:
    ETOptimizeJob *createJob() override;
    void writeJobParts(QDomDocument &document, QDomElement orderPosition) override;
};
