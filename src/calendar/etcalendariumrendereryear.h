#pragma once

#include "calendar/etcalendariumrenderer.h"

// A whole year as twelve month columns of 31 day rows (layout 6).
class ETCalendariumRendererYear : public ETCalendariumRenderer
{
    Q_OBJECT

public:
    explicit ETCalendariumRendererYear(ETPhotoFunCalendarium *area);

    void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) override;
    QSize size() const override;

    // One month from its first day: a heading with the month's name, then a row per day;
    // the rows past the month's end stay empty.
    void drawMonthColumn(QPainter *painter, const QRectF &column, const QDate &month) const;
};
