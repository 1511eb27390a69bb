/*
 * Binds the general print item to calendars: the document's product type selects the catalogue
 * product, and the job created here later writes the parts of the order position.
 */
#include "items/etitemcalendar.h"

#include "catalog/etproductcalendar.h"
#include "catalog/etproductregistry.h"
#include "document/etphotofunmodel.h"
#include "order/etoptimizejobcalendar.h"

ETItemCalendar::ETItemCalendar(ETPhotoFunModelCalendar *model)
    : ETItemPrintFun(QStringLiteral("calendaar"), model)
{
}

bool ETItemCalendar::acceptsProduct(ETProductAbstract *product)
{
    return dynamic_cast<ETProductCalendar *>(product) != nullptr;
}

ETProductAbstract *ETItemCalendar::productOfModel() const
{
    if (!model())
        return nullptr;
    return ETProductRegistry::instance()->calendarProduct(model()->productType());
}

ETPhotoFunModelCalendar *ETItemCalendar::calendarModel() const
{
    return static_cast<ETPhotoFunModelCalendar *>(model());
}

ETOptimizeJob *ETItemCalendar::createJob()
{
    return new ETOptimizeJobCalendar(this);
}

void ETItemCalendar::writeJobParts(QDomDocument &document, QDomElement orderPosition)
{
    // The cast relies on createJob above, whose result optimizeJob keeps and returns; another job
    // class there would break it.
    static_cast<ETOptimizeJobCalendar *>(optimizeJob())->buildPartsElement(document, orderPosition);
}
