#pragma once

#include "calendar/etcalendariumrenderer.h"

// The year label alone (layout 7).
class ETCalendariumRendererYearOnly : public ETCalendariumRenderer
{
    Q_OBJECT

public:
    explicit ETCalendariumRendererYearOnly(ETPhotoFunCalendarium *area);

    // The cells of this layout are not drawn yet.
    void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) override;
};
