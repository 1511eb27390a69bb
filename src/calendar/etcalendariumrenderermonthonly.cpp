#include "calendar/etcalendariumrenderermonthonly.h"

ETCalendariumRendererMonthOnly::ETCalendariumRendererMonthOnly(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererMonthOnly::render(QPainter *, const QRect &, int, const QDate &)
{
}
