// Draws the pictures of the order CD's last pages into a resource directory:
//   gencdpictures <resources>
// "icons/wizard/cd_in_tasche.png": a CD slipping into a photo order bag;
// "icons/wizard/headline.jpg": the strip under it with the program's mark.
// The pictures are ours; run generate.sh after changing them.
#include "picturehelpers.h"

#include <QConicalGradient>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// The front of the bag shades from paper at its top to paperShade at its bottom; the back is plain
// paperShade, so it reads as lying in shadow.
const QColor paper(0xf6, 0xf1, 0xe6);
const QColor paperShade(0xe4, 0xdc, 0xca);

// Paints from the outside in, each circle covering the middle of the one before. The painter comes
// back with a round-capped accent pen and no brush, so a caller sets its own before drawing on.
void drawDisc(QPainter &p, const QPointF &centre, qreal radius)
{
    // The colours run round the centre, starting at 30 degrees. The first and the last stop are
    // the same colour, otherwise a hard seam would show where the circle closes.
    QConicalGradient sheen(centre, 30);
    sheen.setColorAt(0.00, QColor(0xd9, 0xdd, 0xe2));
    sheen.setColorAt(0.12, QColor(0xb8, 0xd8, 0xf2));
    sheen.setColorAt(0.22, QColor(0xf4, 0xe2, 0xb0));
    sheen.setColorAt(0.32, QColor(0xf2, 0xc0, 0xd6));
    sheen.setColorAt(0.45, QColor(0xe6, 0xe9, 0xed));
    sheen.setColorAt(0.62, QColor(0xc2, 0xc8, 0xcf));
    sheen.setColorAt(0.75, QColor(0xbd, 0xe3, 0xd0));
    sheen.setColorAt(0.88, QColor(0xd0, 0xd4, 0xf0));
    sheen.setColorAt(1.00, QColor(0xd9, 0xdd, 0xe2));
    p.setPen(QPen(QColor(0x8d, 0x96, 0xa0), 1.5));
    p.setBrush(sheen);
    p.drawEllipse(centre, radius, radius);
    // The clear ring and the hole.
    p.setPen(QPen(QColor(0x9a, 0xa3, 0xad), 1));
    // An alpha of 220 out of 255 lets a little of the sheen through the ring.
    p.setBrush(QColor(0xee, 0xf1, 0xf4, 220));
    p.drawEllipse(centre, radius * 0.30, radius * 0.30);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius * 0.11, radius * 0.11);
    // A label written by hand.
    p.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath scribble;
    // Offsets are fractions of the radius, so the label grows with the disc. Positive y points
    // down, which puts it in the lower half.
    scribble.moveTo(centre + QPointF(-radius * 0.55, radius * 0.52));
    scribble.cubicTo(centre + QPointF(-radius * 0.35, radius * 0.40), centre + QPointF(-radius * 0.15, radius * 0.68),
                     centre + QPointF(radius * 0.10, radius * 0.55));
    // The control points on either side of the join lie almost on one line through it (slopes of
    // about -0.52 and -0.53), so the two curves meet without a kink.
    scribble.cubicTo(centre + QPointF(radius * 0.25, radius * 0.47), centre + QPointF(radius * 0.35, radius * 0.62),
                     centre + QPointF(radius * 0.50, radius * 0.52));
    // Without this the white brush of the hole would fill the open curve, as filling closes a
    // path.
    p.setBrush(Qt::NoBrush);
    p.drawPath(scribble);
}

QImage cdInBag()
{
    QImage image = transparentImage(260, 220);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF bag(40, 78, 180, 132);
    // The back of the bag, then the CD standing in it, then the front with its flap cut.
    p.setPen(Qt::NoPen);
    p.setBrush(paperShade);
    // Reaching 14 pixels higher than the front, from y 64, this leaves an edge of the back visible
    // above the opening.
    p.drawRoundedRect(bag.adjusted(0, -14, 0, 0), 4, 4);

    // The centre lies on the front's top edge at y 78. The disc therefore reaches up to y 16, and
    // the front, drawn next, hides its lower half except in the notch.
    drawDisc(p, QPointF(150, 78), 62);

    QLinearGradient front(bag.topLeft(), bag.bottomLeft());
    front.setColorAt(0, paper);
    front.setColorAt(1, paperShade);
    QPainterPath pocket;
    pocket.moveTo(bag.left(), bag.top());
    // The opening dips from y 78 at the sides to y 94 in the middle.
    pocket.lineTo(bag.left() + bag.width() * 0.5, bag.top() + 16);
    pocket.lineTo(bag.right(), bag.top());
    pocket.lineTo(bag.right(), bag.bottom() - 4);
    // The corner itself is the control point, which rounds it by 4 pixels.
    pocket.quadTo(bag.right(), bag.bottom(), bag.right() - 4, bag.bottom());
    pocket.lineTo(bag.left() + 4, bag.bottom());
    pocket.quadTo(bag.left(), bag.bottom(), bag.left(), bag.bottom() - 4);
    pocket.closeSubpath();
    p.setPen(QPen(QColor(0xb9, 0xae, 0x96), 1.5));
    p.setBrush(front);
    p.drawPath(pocket);

    // The bag's printing: a band in the house colour, the mark and the word on it.
    const QRectF band(bag.left() + 1, bag.top() + 40, bag.width() - 2, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    // The band is one pixel narrower than the bag on either side, so the outline stays visible.
    p.drawRect(band);
    drawLens(p, {QPointF(band.left() + 22, band.center().y() - 3), QPointF(band.left() + 30, band.center().y() + 4),
                 QPointF(band.left() + 38, band.center().y() - 3)},
             9, 235);
    // drawLens leaves the painter without a pen, and text is drawn with the pen.
    p.setPen(Qt::white);
    p.setFont(sansFont(17, true));
    // The circles end at x 88; the text begins at 41 + 54 = 95.
    p.drawText(band.adjusted(54, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Fotoauftrag"));
    // Lines to fill in.
    p.setPen(QPen(QColor(0xb9, 0xae, 0x96), 1.2));
    for (int i = 0; i < 3; ++i) {
        // With the band ending at y 152 the lines fall at 170, 184 and 198, above the bag's bottom
        // at 210.
        const qreal y = band.bottom() + 18 + i * 14;
        p.drawLine(QPointF(bag.left() + 16, y), QPointF(bag.right() - 16, y));
    }
    return image;
}

QImage headline()
{
    // JPEG keeps no transparency, so this picture is opaque and starts out white.
    QImage image(560, 56, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient strip(0, 0, image.width(), 0);
    strip.setColorAt(0, accent);
    strip.setColorAt(1, accentLight);
    p.setPen(Qt::NoPen);
    p.setBrush(strip);
    p.drawRect(QRectF(0, 44, image.width(), 12));
    drawLens(p, {QPointF(24, 20), QPointF(34, 29), QPointF(44, 20)}, 12, 235);
    p.setPen(ink);
    p.setFont(sansFont(22, true));
    p.drawText(QRectF(66, 0, 300, 42), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Lumo Color"));
    p.setPen(subInk);
    p.setFont(sansFont(14, false));
    // This box overlaps that of the name, but the texts are aligned to opposite sides. It ends 12
    // pixels before the right edge.
    p.drawText(QRectF(200, 0, image.width() - 212, 42), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("Ihre Fotos. Ihre Bestellung."));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QString root;
    if (!takeArgument(argc, argv, "gencdpictures <resources>", &root))
        return 2;
    bool ok = saveResource(cdInBag(), root, QStringLiteral("icons/wizard/cd_in_tasche.png"));
    // The save stands before "&& ok", so the second picture is written even when the first failed.
    ok = savePicture(headline(), root + QStringLiteral("/icons/wizard/headline.jpg"), "JPEG") && ok;
    return ok ? 0 : 1;
}
