#pragma once

#include "calendar/etcalendariumrenderer.h"

// A strip of all days of the month in one row (layout 8).
class ETCalendariumRendererOneRow : public ETCalendariumRenderer
{
    Q_OBJECT

public:
    explicit ETCalendariumRendererOneRow(ETPhotoFunCalendarium *area);

    void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) override;
    QSize size() const override;
};
