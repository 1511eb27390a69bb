#pragma once

#include "calendar/etcalendariumrenderer.h"

// A month as a list: one day per row (layout 4).
class ETCalendariumRendererOneDayPerRow : public ETCalendariumRenderer
{
    Q_OBJECT

public:
    explicit ETCalendariumRendererOneDayPerRow(ETPhotoFunCalendarium *area);

    // The cells of this layout are not drawn yet.
    void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) override;
};
