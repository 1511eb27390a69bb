#pragma once

#include "calendar/etcalendariumrenderer.h"

// A month in columns: six columns, one per week, each headed by its calendar week and
// listing its seven days (layout 5).
class ETCalendariumRendererOneColumnPerWeek : public ETCalendariumRenderer
{
    Q_OBJECT

public:
    explicit ETCalendariumRendererOneColumnPerWeek(ETPhotoFunCalendarium *area);

    void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) override;
    QSize size() const override;

private:
    void drawWeekColumn(QPainter *painter, const QRectF &column, const QDate &monday, int month) const;
};
