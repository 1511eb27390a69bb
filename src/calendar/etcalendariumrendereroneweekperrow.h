#pragma once

#include "calendar/etcalendariumrenderer.h"

// A month sheet: one week per row under a row of weekday names (layout 1).
class ETCalendariumRendererOneWeekPerRow : public ETCalendariumRenderer
{
    Q_OBJECT

public:
    explicit ETCalendariumRendererOneWeekPerRow(ETPhotoFunCalendarium *area);

    void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) override;
    QSize size() const override;
};
