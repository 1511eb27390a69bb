#pragma once

#include "calendar/etcalendariumrenderer.h"

// A month as a list: one row per day with its number and weekday name, followed by as many
// empty comment columns as the extra information says, at most ten (layout 4).
class ETCalendariumRendererOneDayPerRow : public ETCalendariumRenderer
{
    Q_OBJECT

public:
    explicit ETCalendariumRendererOneDayPerRow(ETPhotoFunCalendarium *area);

    void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) override;
    QSize size() const override;
};
