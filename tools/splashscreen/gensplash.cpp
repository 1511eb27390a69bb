// Draws the splash picture of the program start:
//   gensplash <content.png>
// The picture is ours, painted here; run generate.sh after changing it. The program writes the
// version line into the rectangle (20, 230, 230 x 20) and its start messages along the bottom
// left edge, so that corner stays light and empty.
#include "picturehelpers.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

void background(QPainter &painter, const QRectF &area)
{
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, QColor(0xff, 0xff, 0xff));
    gradient.setColorAt(0.55, QColor(0xf1, 0xf5, 0xf9));
    gradient.setColorAt(1, QColor(0xd9, 0xe6, 0xf1));
    painter.fillRect(area, gradient);

    // A soft light behind the pictures on the right.
    QRadialGradient glow(QPointF(370, 130), 190);
    glow.setColorAt(0, QColor(0xff, 0xff, 0xff, 200));
    glow.setColorAt(1, QColor(0xff, 0xff, 0xff, 0));
    painter.fillRect(area, glow);
}

// A photo print: white border, a sky, a sun and two hills.
void photo(QPainter &painter, const QPointF &centre, qreal angle, const QColor &hill)
{
    painter.save();
    painter.translate(centre);
    painter.rotate(angle);
    const QRectF frame(-70, -52, 140, 104);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 35));
    painter.drawRoundedRect(frame.translated(3, 4), 3, 3);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(frame, 3, 3);

    const QRectF picture = frame.adjusted(7, 7, -7, -7);
    painter.setClipRect(picture);
    QLinearGradient air(picture.topLeft(), picture.bottomLeft());
    air.setColorAt(0, accentLight.lighter(150));
    air.setColorAt(1, QColor(0xe8, 0xf3, 0xfa));
    painter.fillRect(picture, air);
    painter.setBrush(orange);
    painter.drawEllipse(QPointF(picture.right() - 28, picture.top() + 22), 11, 11);
    QPainterPath hills;
    hills.moveTo(picture.bottomLeft());
    hills.lineTo(picture.left(), picture.bottom() - 26);
    hills.quadTo(picture.left() + 40, picture.bottom() - 58, picture.left() + 78, picture.bottom() - 28);
    hills.quadTo(picture.left() + 104, picture.bottom() - 48, picture.right(), picture.bottom() - 22);
    hills.lineTo(picture.bottomRight());
    hills.closeSubpath();
    painter.setBrush(hill);
    painter.drawPath(hills);
    painter.restore();
}

// A compact camera in front of the prints.
void camera(QPainter &painter, const QPointF &origin)
{
    painter.save();
    painter.translate(origin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(QRectF(4, 22, 150, 92), 14, 14);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(28, 4, 44, 24), 6, 6);
    painter.drawRoundedRect(QRectF(0, 16, 150, 92), 14, 14);
    painter.setBrush(subInk);
    painter.drawRect(QRectF(0, 40, 150, 44));
    painter.setBrush(orange);
    painter.drawRoundedRect(QRectF(118, 24, 18, 9), 3, 3);

    // The lens: the three colours of the logo behind glass.
    const QPointF lens(75, 62);
    painter.setBrush(QColor(0xe4, 0xe8, 0xec));
    painter.drawEllipse(lens, 38, 38);
    painter.setBrush(ink);
    painter.drawEllipse(lens, 32, 32);
    drawLens(painter, {lens + QPointF(-8, -5), lens + QPointF(8, -5), lens + QPointF(0, 8)}, 15, 200);
    painter.setBrush(QColor(0xff, 0xff, 0xff, 150));
    painter.drawEllipse(lens + QPointF(-12, -13), 6, 4);
    painter.restore();
}

void title(QPainter &painter)
{
    painter.setFont(sansFont(64, true));
    painter.setPen(accent);
    painter.drawText(QRectF(34, 60, 260, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("lumo"));

    painter.setFont(sansFont(17, false));
    painter.setPen(ink);
    painter.drawText(QRectF(38, 138, 260, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Fotos, Fotobücher und Kalender"));
    painter.fillRect(QRectF(38, 170, 56, 3), orange);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QString target;
    if (!takeArgument(argc, argv, "gensplash <content.png>", &target))
        return 2;
    QImage image(500, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    background(painter, image.rect());
    photo(painter, QPointF(372, 92), -8, QColor(0x6f, 0xa8, 0x5b));
    photo(painter, QPointF(408, 122), 7, QColor(0x4f, 0x8f, 0x4a));
    camera(painter, QPointF(300, 150));
    title(painter);
    painter.end();

    return savePicture(image, target, "PNG") ? 0 : 1;
}
