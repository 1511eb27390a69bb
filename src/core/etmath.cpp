/*
 * Computes positions, turns and scales for integer points and rectangles, and makes random letter
 * strings. Polygons are turned corner by corner through rotatePoint(), while rectangles take
 * quarter turns and stay upright. The random pair shares the C library's process-wide generator,
 * so randomize() has to run before randomString() for the strings to differ between runs.
 */
#include "core/etmath.h"

#include <QDateTime>
#include <QDebug>

#include <cmath>
#include <cstdint>
#include <cstdlib>

QPoint ETMath::centerInRect(const QRect &rect, const QSize &size)
{
    return QPoint(rect.left() + (rect.width() - size.width()) / 2,
                  rect.top() + (rect.height() - size.height()) / 2);
}

QPoint ETMath::rotatePoint(const QPoint &point, double degrees, const QPoint &centre)
{
    const double angle = degrees * 0.017453292519444445;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = point.x() - centre.x();
    const double dy = point.y() - centre.y();
    // With y growing downwards a positive angle turns clockwise: (10, 0) about the origin by 90
    // degrees gives (0, 10).
    return QPoint(int(centre.x() + c * dx - s * dy), int(centre.y() + s * dx + c * dy));
}

QPolygon ETMath::rotatePolygon(const QPolygon &polygon, double degrees, const QPoint &centre)
{
    QPolygon rotated;
    rotated.reserve(polygon.size());
    for (const QPoint &p : polygon)
        rotated.append(rotatePoint(p, degrees, centre));
    return rotated;
}

QRect ETMath::rotateRect(const QRect &rect, int degrees)
{
    if (degrees % 90 != 0) {
        qWarning().noquote() << QStringLiteral("Fehler ETMath::rotateRect( %1 ): Winkel ist ungültig").arg(degrees);
        return rect;
    }
    QSize size = rect.size();
    // Compared with 0, not 1, because -90 / 90 % 2 is -1 and must swap the sides too.
    if ((degrees / 90) % 2 != 0)
        size.transpose();
    const QPoint c = rect.center();
    return QRect(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height());
}

double ETMath::fitScale(const QSize &size, const QSize &target)
{
    // The tighter side decides: 400x200 into 100x100 gives min(0.25, 0.5) = 0.25.
    return std::min(double(target.width()) / size.width(), double(target.height()) / size.height());
}

double ETMath::metersToInches(double value)
{
    return value / 0.0254;
}

void ETMath::randomize()
{
    const QString temporary;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto address = reinterpret_cast<std::uintptr_t>(&temporary);
    std::srand(unsigned(quint64(now) + quint64(address)));
}

QString ETMath::randomString(int count)
{
    static const char letters[] = "ABCDEFGHIJKMNOPQRSTUVXYZ";
    constexpr int kLetters = sizeof(letters) - 1;
    QString result;
    result.reserve(qMax(count, 0));
    for (int i = 0; i < count; ++i) {
        // The letter formula expects values 0 to 32767; RAND_MAX is far larger on most systems.
        const int r = std::rand() % 32768;
        // The highest r, 32767, gives 24 * 32767 / 32768 = 23, the last letter, so the index stays
        // inside the array.
        result.append(QLatin1Char(letters[kLetters * r / 32768]));
    }
    return result;
}
