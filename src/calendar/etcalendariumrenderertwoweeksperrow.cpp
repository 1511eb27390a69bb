#include "calendar/etcalendariumrenderertwoweeksperrow.h"

ETCalendariumRendererTwoWeeksPerRow::ETCalendariumRendererTwoWeeksPerRow(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererTwoWeeksPerRow::render(QPainter *, const QRect &, int, const QDate &)
{
}
