#include "calendar/etcalendariumrendereryear.h"

ETCalendariumRendererYear::ETCalendariumRendererYear(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererYear::render(QPainter *, const QRect &, int, const QDate &)
{
}
