#pragma once

#include "calendar/etcalendariumrenderer.h"

// The month's title alone (layout 3, and any layout type without a grid of its own).
class ETCalendariumRendererMonthOnly : public ETCalendariumRenderer
{
    Q_OBJECT

public:
    explicit ETCalendariumRendererMonthOnly(ETPhotoFunCalendarium *area);

    void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) override;
    QSize size() const override;
};
