#include "calendar/etcalendariumrendereroneweekperrow.h"

ETCalendariumRendererOneWeekPerRow::ETCalendariumRendererOneWeekPerRow(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererOneWeekPerRow::render(QPainter *, const QRect &, int, const QDate &)
{
}
