#include "calendar/etcalendariumrendereryearonly.h"

ETCalendariumRendererYearOnly::ETCalendariumRendererYearOnly(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererYearOnly::render(QPainter *, const QRect &, int, const QDate &)
{
}
