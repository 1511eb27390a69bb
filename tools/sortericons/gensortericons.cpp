// Draws the tool-bar icons of the colour sorter's window into a resource directory:
//   gensortericons <resources>
// The pictures are ours, painted here; run generate.sh after changing them. The tool bar
// shows them at 18 by 18 pixels; they are drawn at twice that.
#include "picturehelpers.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

constexpr int kSide = 36;

// Four small tiles in the colours of a sorted picture list.
const QColor tileColours[4] = {accent, accentLight, orange, QColor(0x2e, 0x85, 0x40)};

// A transparent picture, the painter started on it with antialiasing.
void canvas(QPainter &painter, QImage &image)
{
    image = transparentImage(kSide, kSide);
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing);
}

// A flat grid of coloured tiles: the list.
QImage plane()
{
    QImage image;
    QPainter painter;
    canvas(painter, image);
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            painter.setBrush(tileColours[(row + column) % 4]);
            painter.drawRoundedRect(QRectF(3 + column * 10.5, 3 + row * 10.5, 9, 9), 1.5, 1.5);
        }
    }
    painter.end();
    return image;
}

// A shaded ball with tiles curving over it: the sphere.
QImage sphere()
{
    QImage image;
    QPainter painter;
    canvas(painter, image);
    QRadialGradient shade(QPointF(13, 12), 22);
    shade.setColorAt(0, accentLight.lighter(150));
    shade.setColorAt(1, accent.darker(130));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawEllipse(QPointF(18, 18), 16, 16);
    painter.setBrush(orange);
    painter.drawEllipse(QPointF(14, 14), 4.5, 4.5);
    painter.setBrush(QColor(0x2e, 0x85, 0x40));
    painter.drawEllipse(QPointF(24, 16), 3.5, 3.5);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(17, 25), 3.5, 3.5);
    painter.end();
    return image;
}

// Two tiles with arrows between them pointing outwards (more space) or inwards (less).
QImage spacing(bool more)
{
    QImage image;
    QPainter painter;
    canvas(painter, image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    const double gap = more ? 14 : 4;
    const double tile = (kSide - 4 - gap) / 2;
    const double tileTop = more ? 9 : 11;
    painter.drawRoundedRect(QRectF(2, tileTop, tile, 18), 2, 2);
    painter.drawRoundedRect(QRectF(kSide - 2 - tile, tileTop, tile, 18), 2, 2);
    painter.setPen(QPen(orange, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double y = 18;
    if (more) {
        painter.drawLine(QPointF(13, y), QPointF(23, y));
        painter.drawPolyline(QPolygonF{QPointF(16, y - 3), QPointF(13, y), QPointF(16, y + 3)});
        painter.drawPolyline(QPolygonF{QPointF(20, y - 3), QPointF(23, y), QPointF(20, y + 3)});
    } else {
        // Above the tiles, two arrows pointing at the narrow gap.
        const double top = 4;
        painter.drawLine(QPointF(3, top), QPointF(15, top));
        painter.drawLine(QPointF(21, top), QPointF(33, top));
        painter.drawPolyline(QPolygonF{QPointF(12, top - 3), QPointF(15, top), QPointF(12, top + 3)});
        painter.drawPolyline(QPolygonF{QPointF(24, top - 3), QPointF(21, top), QPointF(24, top + 3)});
    }
    painter.end();
    return image;
}

// A circular arrow.
QImage refresh()
{
    QImage image;
    QPainter painter;
    canvas(painter, image);
    painter.setPen(QPen(accent, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(6, 6, 24, 24), 60 * 16, 280 * 16);
    QPainterPath head;
    head.moveTo(21, 1);
    head.lineTo(30, 7.5);
    head.lineTo(20, 12);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawPath(head);
    painter.end();
    return image;
}

// A magnifying glass with a plus or a minus.
QImage zoom(bool in)
{
    QImage image;
    QPainter painter;
    canvas(painter, image);
    painter.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(23, 23), QPointF(32, 32));
    painter.setPen(QPen(accent, 3));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(15, 15), 11, 11);
    painter.setPen(QPen(orange, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 15), QPointF(20, 15));
    if (in)
        painter.drawLine(QPointF(15, 10), QPointF(15, 20));
    painter.end();
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QString root;
    if (!takeArgument(argc, argv, "gensortericons <resources>", &root))
        return 2;
    const QString folder = QStringLiteral("icons/sorter/");
    bool ok = saveResource(sphere(), root, folder + QStringLiteral("sphereIcon.png"));
    ok = saveResource(plane(), root, folder + QStringLiteral("planeIcon.png")) && ok;
    ok = saveResource(spacing(true), root, folder + QStringLiteral("increaseSpaceIcon.png")) && ok;
    ok = saveResource(spacing(false), root, folder + QStringLiteral("decreaseSpaceIcon.png")) && ok;
    ok = saveResource(refresh(), root, folder + QStringLiteral("refreshIcon.png")) && ok;
    ok = saveResource(zoom(true), root, folder + QStringLiteral("zoomInIcon.png")) && ok;
    ok = saveResource(zoom(false), root, folder + QStringLiteral("zoomOutIcon.png")) && ok;
    return ok ? 0 : 1;
}
