#pragma once

#include "order/etoptimizejobcompositum.h"

#include <QPair>

class ETItemCalendar;

// The preparation of a calendar: the composite of its area, text and project-copy jobs, and
// its cover, full-page contents and foreground masks as order text, parts and "printfun".
// The cover is the second page; pages count from position 2.
class ETOptimizeJobCalendar : public ETOptimizeJobCompositum
{
    Q_OBJECT

public:
    explicit ETOptimizeJobCalendar(ETItemCalendar *item);

    QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter) override;
    void buildPartsElement(QDomDocument &document, QDomElement orderPosition) override;

    // The pages after the cover that count, with their positions (page number + 1).
    QList<QPair<ETPhotoFunPage *, int>> countedPages() const;

private:
    void contentPartElement(QDomDocument &document, QDomElement parent, const ETPhotoFunTemplate *photoFunTemplate,
                            int pagePosition, int *partCounter) const;
    static QStringList contentOrderLines(const ETPhotoFunTemplate *photoFunTemplate, int pagePosition,
                                         int *pdfCounter);
    void coverBackgrounds2ZARO(QDomDocument &document, QDomElement parts, QDomElement printfun, int *partCounter) const;
    ETPhotoFunPage *pageAt(int index) const;
    static ETPhotoFunTemplate *templateOfType(const ETPhotoFunPage *page, int contentType);
};
