#include "calendar/etcalendariumrendereronedayperrow.h"

ETCalendariumRendererOneDayPerRow::ETCalendariumRendererOneDayPerRow(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererOneDayPerRow::render(QPainter *, const QRect &, int, const QDate &)
{
}
