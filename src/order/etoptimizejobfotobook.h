#pragma once

#include "order/etoptimizejobcompositum.h"

#include <QPair>

class ETItemFotoBook;

// The preparation of a photo book: the composite of its area, text and project-copy jobs,
// and what belongs to the whole book: cover colour or background, page backgrounds,
// template contents, theme and page count, as order text and as parts and "printfun".
class ETOptimizeJobFotoBook : public ETOptimizeJobCompositum
{
    Q_OBJECT

public:
    explicit ETOptimizeJobFotoBook(ETItemFotoBook *item);

    QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter) override;
    void buildPartsElement(QDomDocument &document, QDomElement orderPosition) override;

    // The pages other than the cover that count, with their production positions.
    QList<QPair<ETPhotoFunPage *, int>> countedPages() const;
    // The templates of the page whose content type is in the mask, masks covered by a
    // content left out.
    static QList<ETPhotoFunTemplate *> templatesForMask(const ETPhotoFunPage *page, int mask);
    // ZARO part type and layer of a content type; layer -1 for none.
    static QString contentPartType(int contentType, int pagePosition);
    static int contentLayer(int contentType);

    static constexpr int ContentMask = 1014;

private:
    void contentPartElement(QDomDocument &document, QDomElement parent, const ETPhotoFunTemplate *photoFunTemplate,
                            int pagePosition, int *partCounter) const;
    static QStringList contentOrderLines(const ETPhotoFunTemplate *photoFunTemplate, int pagePosition,
                                         int *pdfCounter);
    ETPhotoFunPage *cover() const;
    bool coverIsColoured() const;
};
