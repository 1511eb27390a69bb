#pragma once

#include "catalog/etproducttypeconfig.h"

// The calendar types of "calendar.xml". The binding follows from the type code: table
// planners and family calendars are duplex, the decorative, put-up and kitchen calendars
// simplex, the year calendar one page.
class ETProductTypeConfigCalendar : public ETProductTypeConfig
{
public:
    static ETProductTypeConfigCalendar *instance();
    // Test-only: the next instance() reads the file again.
    static void resetForTests();

    // 1 for a one-page calendar, else 24.
    QList<int> pageCounts(const ETProductType &type) const override;
    QList<ETProductType> relatedTypes(const ETProductType &type, int bindingMask) const override;
    int binding(const ETProductType &type) const override;
    ETProductType withBinding(const ETProductType &type, int binding) const override;
    int numOfSpirals(const ETProductType &type) const override;
    bool hasHook(const ETProductType &type) const override;
    bool hasHole(const ETProductType &type) const override;
    bool isOnePage(const ETProductType &type) const override;
    bool isSimplex(const ETProductType &type) const override;

private:
    ETProductTypeConfigCalendar();
};
