#pragma once

#include "calendar/etcalendariumrenderer.h"

// A whole year of months (layout 6).
class ETCalendariumRendererYear : public ETCalendariumRenderer
{
    Q_OBJECT

public:
    explicit ETCalendariumRendererYear(ETPhotoFunCalendarium *area);

    // The cells of this layout are not drawn yet.
    void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) override;
};
