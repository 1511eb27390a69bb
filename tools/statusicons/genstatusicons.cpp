// Draws the sign the editor puts on an area whose print quality is too low into a
// resource directory:
//   genstatusicons <resources>
// The picture is ours, painted here; run generate.sh after changing it. The editor scales
// it down to at most 50 pixels, so it is drawn larger than that.
#include "picturehelpers.h"

#include <QGuiApplication>
#include <QPainterPath>

namespace {

// A rounded orange triangle with a dark exclamation mark, on a transparent ground.
QImage warningSign()
{
    constexpr int side = 64;
    QImage image = transparentImage(side, side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath triangle;
    triangle.moveTo(side / 2.0, 5);
    triangle.lineTo(side - 4, side - 7);
    triangle.lineTo(4, side - 7);
    triangle.closeSubpath();
    painter.setPen(QPen(QColor(0xb8, 0x6b, 0x0c), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(orange);
    painter.drawPath(triangle);

    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    QPainterPath bar;
    bar.moveTo(side / 2.0 - 4, 21);
    bar.lineTo(side / 2.0 + 4, 21);
    bar.lineTo(side / 2.0 + 2, 42);
    bar.lineTo(side / 2.0 - 2, 42);
    bar.closeSubpath();
    painter.drawPath(bar);
    painter.drawEllipse(QPointF(side / 2.0, 49), 3.5, 3.5);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QString root;
    if (!takeArgument(argc, argv, "genstatusicons <resources>", &root))
        return 2;
    return saveResource(warningSign(), root, QStringLiteral("icons/status/warning.png")) ? 0 : 1;
}
