#pragma once

#include "calendar/etcalendariumrenderer.h"

// A month in columns: one column per week (layout 5).
class ETCalendariumRendererOneColumnPerWeek : public ETCalendariumRenderer
{
    Q_OBJECT

public:
    explicit ETCalendariumRendererOneColumnPerWeek(ETPhotoFunCalendarium *area);

    // The cells of this layout are not drawn yet.
    void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) override;
};
