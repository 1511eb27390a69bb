#pragma once

#include "calendar/etcalendariumparameters.h"

#include <QObject>
#include <QSize>

class ETPhotoFunCalendarium;
class QDate;
class QPainter;
class QRect;

// Draws the grid of one calendar grid area in the layout of its parameters. The area owns
// its renderer and makes a new one when its layout type changes; every drawing reads the
// area's parameters afresh. Each layout is a subclass.
class ETCalendariumRenderer : public QObject
{
    Q_OBJECT

public:
    explicit ETCalendariumRenderer(ETPhotoFunCalendarium *area);

    // Draws the grid for the month of the date (a null date: the area's own month).
    virtual void render(QPainter *painter, const QRect &rect, int monthOffset, const QDate &date) = 0;
    // The size in tenths of a millimetre below which the grid does not print well.
    virtual QSize size() const;

    // The grid's frame, then render(). The scale and the month offset are not used: the
    // month comes from the date and the parameters. Pen, brush and font are left as drawn.
    void paint(QPainter *painter, const QRect &rect, double scale, int monthOffset, const QDate &date);
    // A copy of the area's parameters as they are now.
    ETCalendariumParameters parameters() const;
    ETPhotoFunCalendarium *area() const { return m_area; }

private:
    ETPhotoFunCalendarium *m_area;
};
