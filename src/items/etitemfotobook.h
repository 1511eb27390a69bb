#pragma once

#include "items/etitemprintfun.h"

class ETPhotoFunModelFotoBook;

// A photo book in the basket; its product follows the page count.
class ETItemFotoBook : public ETItemPrintFun
{
    Q_OBJECT

public:
    // Takes the document.
    explicit ETItemFotoBook(ETPhotoFunModelFotoBook *model);

    bool acceptsProduct(ETProductAbstract *product) override;
    ETProductAbstract *productOfModel() const override;
    ETPhotoFunModelFotoBook *fotoBookModel() const;

protected:
    ETOptimizeJob *createJob() override;
    void writeJobParts(QDomDocument &document, QDomElement orderPosition) override;
};
