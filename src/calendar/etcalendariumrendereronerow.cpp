#include "calendar/etcalendariumrendereronerow.h"

ETCalendariumRendererOneRow::ETCalendariumRendererOneRow(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererOneRow::render(QPainter *, const QRect &, int, const QDate &)
{
}
