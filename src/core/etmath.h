#pragma once

#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

// Small geometry and random helpers of the editor, the renderers and the PDF writers.
class ETMath
{
public:
    virtual ~ETMath() = default;

    // Top-left point that centres the size in the rectangle (integer division toward zero).
    static QPoint centerInRect(const QRect &rect, const QSize &size);
    // The point rotated by the angle about the centre, each coordinate cut toward zero.
    static QPoint rotatePoint(const QPoint &point, double degrees, const QPoint &centre);
    static QPolygon rotatePolygon(const QPolygon &polygon, double degrees, const QPoint &centre);
    // The rectangle turned about its centre by a multiple of 90 degrees; any other angle
    // leaves it unchanged (with a warning).
    static QRect rotateRect(const QRect &rect, int degrees);
    // Scale that fits the size into the target with the aspect ratio kept.
    static double fitScale(const QSize &size, const QSize &target);
    static double metersToInches(double value);

    // Seeds the C library's generator used by randomString.
    static void randomize();
    // count letters from "ABCDEFGHIJKMNOPQRSTUVXYZ" (no L, no W).
    static QString randomString(int count);
};
