/*
 * Declares the calendar kind of print item, filling in the hooks the base calls for product, job
 * and order parts.
 */
#pragma once

#include "items/etitemprintfun.h"

class ETPhotoFunModelCalendar;

// A calendar in the basket.
class ETItemCalendar : public ETItemPrintFun
{
    Q_OBJECT

public:
    // Takes the document.
    explicit ETItemCalendar(ETPhotoFunModelCalendar *model);

    bool acceptsProduct(ETProductAbstract *product) override;
    ETProductAbstract *productOfModel() const override;
    // Null once the document is gone.
    ETPhotoFunModelCalendar *calendarModel() const;

protected:
    ETOptimizeJob *createJob() override;
    void writeJobParts(QDomDocument &document, QDomElement orderPosition) override;
};
