#include "calendar/etcalendariumrendereronecolumnperweek.h"

ETCalendariumRendererOneColumnPerWeek::ETCalendariumRendererOneColumnPerWeek(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererOneColumnPerWeek::render(QPainter *, const QRect &, int, const QDate &)
{
}
