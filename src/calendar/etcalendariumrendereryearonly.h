#pragma once

#include "calendar/etcalendariumrenderer.h"

// The year label alone, for example on a calendar's cover (layout 7).
class ETCalendariumRendererYearOnly : public ETCalendariumRenderer
{
    Q_OBJECT

public:
    explicit ETCalendariumRendererYearOnly(ETPhotoFunCalendarium *area);

    void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) override;
    QSize size() const override;

    // The date's year, or for a null date the years of the document's period when the
    // render flags ask for all of them; optionally with the month and "Schuljahr " before.
    QString yearLabel(const QDate &date) const;
};
