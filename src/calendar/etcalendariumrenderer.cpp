#include "calendar/etcalendariumrenderer.h"

#include "document/etphotofuncalendarium.h"

ETCalendariumRenderer::ETCalendariumRenderer(ETPhotoFunCalendarium *area)
    : m_area(area)
{
}

QSize ETCalendariumRenderer::size() const
{
    return QSize(400, 300);
}

void ETCalendariumRenderer::paint(QPainter *painter, const QRect &rect, double, int monthOffset, const QDate &date)
{
    // The frame takes the colour schema's background, and without a colour schema there is
    // none: nothing to draw before the grid.
    render(painter, rect, monthOffset, date);
}

ETCalendariumParameters ETCalendariumRenderer::parameters() const
{
    return m_area ? m_area->parameters() : ETCalendariumParameters();
}
