/*
 * Answers the product questions for calendars, taking sizes, margins, spirals, hooks and holes
 * from the entries of the file. The binding is computed from the type code instead, and page
 * counts and the simplex and one-page tests follow from it. One shared instance is created on
 * first use.
 */
#include "catalog/etproducttypeconfigcalendar.h"

namespace {

ETProductTypeConfigCalendar *s_productTypeConfigCalendar = nullptr;

// Each value is a separate bit, so bindings can also be tested against a mask.
enum CalendarBinding {
    SimplexBinding = 16,
    DuplexBinding = 32,
    OnePageBinding = 64,
};

} // namespace

ETProductTypeConfigCalendar::ETProductTypeConfigCalendar()
    : ETProductTypeConfig(QStringLiteral("calendar.xml"))
{
}

ETProductTypeConfigCalendar *ETProductTypeConfigCalendar::instance()
{
    if (!s_productTypeConfigCalendar)
        s_productTypeConfigCalendar = new ETProductTypeConfigCalendar;
    return s_productTypeConfigCalendar;
}

void ETProductTypeConfigCalendar::resetForTests()
{
    delete s_productTypeConfigCalendar;
    s_productTypeConfigCalendar = nullptr;
}

QList<int> ETProductTypeConfigCalendar::pageCounts(const ETProductType &type) const
{
    // With a single count, minPages() and maxPages() agree and pageStep() is 0. A code without a
    // binding also gets 24.
    return {binding(type) == OnePageBinding ? 1 : 24};
}

QList<ETProductType> ETProductTypeConfigCalendar::relatedTypes(const ETProductType &type, int) const
{
    // The mask is ignored: the one related type is rebuilt from the code of the given type.
    return {ETProductType(type.code())};
}

int ETProductTypeConfigCalendar::binding(const ETProductType &type) const
{
    const int code = type.code();
    if (code == 107 || code == 108)
        return DuplexBinding;
    if (code >= 109 && code <= 112)
        return SimplexBinding;
    if (code == 113)
        return OnePageBinding;
    // For other codes neither isSimplex() nor isOnePage() holds, so isDuplex() returns true.
    return 0;
}

ETProductType ETProductTypeConfigCalendar::withBinding(const ETProductType &type, int) const
{
    // The code fixes the binding, so a request for another one leaves the type as it is.
    return type;
}

int ETProductTypeConfigCalendar::numOfSpirals(const ETProductType &type) const
{
    return entry(type).numOfSpirals;
}

bool ETProductTypeConfigCalendar::hasHook(const ETProductType &type) const
{
    return entry(type).hasHook;
}

bool ETProductTypeConfigCalendar::hasHole(const ETProductType &type) const
{
    return entry(type).hasHole;
}

bool ETProductTypeConfigCalendar::isOnePage(const ETProductType &type) const
{
    return binding(type) == OnePageBinding;
}

bool ETProductTypeConfigCalendar::isSimplex(const ETProductType &type) const
{
    const int value = binding(type);
    // A one-page calendar counts as simplex too, which makes isDuplex() false for it.
    return value == SimplexBinding || value == OnePageBinding;
}
