#pragma once

#include "calendar/etcalendariumrenderer.h"

// A wide month sheet: two weeks per row (layout 2).
class ETCalendariumRendererTwoWeeksPerRow : public ETCalendariumRenderer
{
    Q_OBJECT

public:
    explicit ETCalendariumRendererTwoWeeksPerRow(ETPhotoFunCalendarium *area);

    void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) override;
    QSize size() const override;
};
