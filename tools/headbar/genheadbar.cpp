// Draws the pictures of the head bar, the window icon, the quality light and the editor
// cursors into a resource directory:
//   genheadbar <resources>
// The pictures are ours, painted here in the style of the dialog header's help button;
// run generate.sh after changing them.
#include "picturehelpers.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QTransform>

namespace {

QPen whitePen(qreal width)
{
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The second parameter has no name because the glyph is white only, but it must stay: the button
// table in main() holds every glyph as a Pictogram, and gear() needs the colour.
void house(QPainter &p, const QColor &)
{
    p.setPen(whitePen(2));
    p.setBrush(Qt::NoBrush);
    QPainterPath roof;
    roof.moveTo(9, 16);
    roof.lineTo(16, 9.5);
    roof.lineTo(23, 16);
    p.drawPath(roof);
    // The walls start at y 15, a little below the roof stroke, which passes x 11 at about y 14.1;
    // the round caps and the width of 2 close that distance.
    p.drawPolyline(QPolygonF({{11, 15}, {11, 22.5}, {21, 22.5}, {21, 15}}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14.5, 17.5, 3, 5));
}

void folder(QPainter &p, const QColor &)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath back;
    back.moveTo(8, 11);
    back.lineTo(13, 11);
    back.lineTo(15, 13);
    back.lineTo(24, 13);
    back.lineTo(24, 22);
    back.lineTo(8, 22);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRect(QRectF(8, 15, 16, 7));
}

void cart(QPainter &p, const QColor &)
{
    p.setPen(whitePen(1.8));
    p.setBrush(Qt::NoBrush);
    // One stroke draws handle and basket: down the slope to (12.5, 19), along the bottom, up to
    // (24, 13) and back to (11.3, 13). That end lies on the slope, which passes y 13 at about x
    // 11.2, so the basket looks closed.
    p.drawPolyline(QPolygonF({{7.5, 10}, {10.5, 10}, {12.5, 19}, {22, 19}, {24, 13}, {11.3, 13}}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(13.5, 22.5), 1.7, 1.7);
    p.drawEllipse(QPointF(21, 22.5), 1.7, 1.7);
}

void euro(QPainter &p, const QColor &)
{
    buttonSign(p, QString(QChar(0x20ac)), 17);
}

void gear(QPainter &p, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QPointF centre(16, 16);
    // Eight teeth stand 45 degrees apart. Each reaches from 10 to 6 units from the centre, so it
    // runs one unit under the disc of radius 7 and leaves no seam.
    for (int i = 0; i < 8; ++i) {
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(i * 45);
        // setTransform() replaces the old matrix instead of adding to it, so the angles do not
        // pile up from tooth to tooth.
        p.setTransform(turn);
        p.drawRect(QRectF(-1.6, -10, 3.2, 4));
    }
    // Without this the disc and the hole would be placed in the turned coordinates of the last
    // tooth, away from the centre.
    p.resetTransform();
    p.drawEllipse(centre, 7, 7);
    // The hole is not cut out but painted over in the colour passed in, so it looks like a hole
    // only if that is the colour of the ground.
    p.setBrush(fill);
    p.drawEllipse(centre, 3, 3);
}

void arrowsRound(QPainter &p, const QColor &)
{
    p.setPen(whitePen(2));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(9.5, 9.5, 13, 13);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arcs run from 30 to 160 and from 210 to 340 degrees, which leaves two gaps of 50 degrees.
    p.drawArc(ring, 30 * 16, 130 * 16);
    p.drawArc(ring, 210 * 16, 130 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{21, 8.5}, {23.8, 13.8}, {17.8, 13.6}}));
    // This is the first head turned by 180 degrees about (16, 16): each point is 32 minus its
    // counterpart, as (21, 8.5) gives (11, 23.5). Change both together.
    p.drawPolygon(QPolygonF({{11, 23.5}, {8.2, 18.2}, {14.2, 18.4}}));
}

// The mark of the program, scaled from its size in the program logo.
void lens(QPainter &p, qreal scale, QPointF origin)
{
    // Offsets and size scale, the origin does not. With scale 0.62 and origin (10.5, 11) the
    // points are (10.5, 11), (19.18, 11) and (14.84, 19.06), and the size is 7.44.
    drawLens(p, {origin, origin + QPointF(14, 0) * scale, origin + QPointF(7, 13) * scale}, 12 * scale, 195);
}

// A name in bold in `nameBox` with a small line of text right below it.
void wordmark(QPainter &painter, const QString &name, int pixelSize, const QRectF &nameBox, const QString &line)
{
    painter.setFont(sansFont(pixelSize, true));
    painter.setPen(ink);
    painter.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft, name);
    painter.setFont(sansFont(11, false));
    painter.setPen(subInk);
    // The line's box begins 2 pixels above the bottom of the name's box and is 16 high. For the
    // program logo that is y 38 to 54, within the picture's height of 60.
    painter.drawText(QRectF(nameBox.left() + 1, nameBox.bottom() - 2, nameBox.width(), 16), Qt::AlignVCenter | Qt::AlignLeft,
                     line);
}

QImage programLogo()
{
    QImage image = transparentImage(170, 60);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    lens(painter, 1.0, QPointF(22, 22));
    // The name's box ends at 58 + 112 = 170, the full width of the picture, so a longer name needs
    // a wider picture too.
    wordmark(painter, QStringLiteral("lumo"), 30, QRectF(58, 4, 112, 36), QStringLiteral("Fotos & Fotobücher"));
    return image;
}

// The retailer's mark: its name beside a small stack of prints.
QImage keyAccountLogo()
{
    QImage image = transparentImage(190, 60);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor prints[3] = {QColor(0xd6, 0xe6, 0xf2), QColor(0x9c, 0xc3, 0xde), accent};
    // The prints are tilted by -12, -2 and 8 degrees, each 7 to the right of and 4 below the one
    // before. Later ones cover earlier ones, so the accent colour lies on top.
    for (int i = 0; i < 3; ++i) {
        QTransform turn;
        turn.translate(20 + i * 7, 26 + i * 4);
        turn.rotate(-12 + i * 10);
        painter.setTransform(turn);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(prints[i]);
        painter.drawRoundedRect(QRectF(-13, -10, 26, 20), 2, 2);
    }
    // The text would otherwise be shifted and tilted like the last print.
    painter.resetTransform();
    wordmark(painter, QStringLiteral("Lumo Color"), 20, QRectF(52, 8, 138, 26), QStringLiteral("Ihr Fotoservice"));
    return image;
}

QImage titlebarIcon()
{
    QImage image = transparentImage(32, 32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    lens(painter, 0.62, QPointF(10.5, 11));
    return image;
}

// Five segments; the level lights the first level + 1 of them in its colour.
QImage qualityLight(int level)
{
    const QColor colors[5] = {QColor(0xc8, 0x3c, 0x32), QColor(0xe0, 0x7b, 0x2c), QColor(0xe8, 0xb9, 0x2e),
                              QColor(0x8c, 0xb8, 0x3a), QColor(0x2e, 0x95, 0x46)};
    QImage image = transparentImage(52, 14);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 5; ++i) {
        // Segments are 9 wide at a step of 10, so the last one ends at x 50 of 52.
        const QRectF segment(1 + i * 10, 2, 9, 10);
        // Level 2 paints segments 0 to 2 in the third colour, not each in its own, and -1 lights
        // none. A level above 4 would read past the end of the colours.
        if (level >= 0 && i <= level) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors[level]);
        } else {
            painter.setPen(QPen(QColor(0xb8, 0xc2, 0xcc), 1));
            painter.setBrush(QColor(0xee, 0xf1, 0xf4));
        }
        // Half a pixel is taken off each side so that the outline, one pixel wide and centred on
        // the edge, fills whole pixels instead of blurring over two.
        painter.drawRoundedRect(segment.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
    return image;
}

// A cursor as two 1-bit pictures: the shape in black, and the mask one pixel wider so that
// the shape gets a white outline on any background.
bool saveCursor(const QString &root, const QString &name, const QPainterPath &shape)
{
    QImage drawn(32, 32, QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    // No antialiasing is switched on here, unlike in the other pictures: a 1-bit cursor has no
    // room for grey edges.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(shape);
    painter.end();

    QImage bitmap(32, 32, QImage::Format_Mono);
    bitmap.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // The copy comes after the colour table is set, so the mask has it as well; in both pictures
    // index 0 is white and 1 is black.
    QImage mask = bitmap;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const auto black = [&drawn](int px, int py) {
                // The search for neighbours asks for coordinates such as -1 or 32 at the borders;
                // they count as not black and never reach pixel().
                return px >= 0 && py >= 0 && px < 32 && py < 32 && qGray(drawn.pixel(px, py)) < 128;
            };
            bitmap.setPixel(x, y, black(x, y) ? 1 : 0);
            bool near = false;
            // The pixel itself and its eight neighbours are searched. A lone black pixel at (10,
            // 10) sets nine mask pixels, from (9, 9) to (11, 11). Where the mask is set and the
            // bitmap is not, Qt shows white.
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = black(x + dx, y + dy);
            mask.setPixel(x, y, near ? 1 : 0);
        }
    }
    const QString base = QStringLiteral("cursor/cursor_%1_").arg(name);
    return saveResource(bitmap, root, base + QStringLiteral("bitmap.bmp"))
        && saveResource(mask, root, base + QStringLiteral("mask.bmp"));
}

// A double arrow from top to bottom through the centre (15, 15), turned by the angle.
QPainterPath doubleArrow(qreal angle)
{
    QPainterPath path;
    path.addRect(QRectF(14, 8, 3, 15));
    path.addPolygon(QPolygonF({{15.5, 2}, {21, 9}, {10, 9}}));
    path.closeSubpath();
    path.addPolygon(QPolygonF({{15.5, 29}, {21, 22}, {10, 22}}));
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    QTransform turn;
    // A point goes through these steps from the last to the first: to the origin, turned, and
    // back. At 90 degrees the upper tip (15.5, 2) lands on (29, 15.5).
    turn.translate(15.5, 15.5);
    turn.rotate(angle);
    turn.translate(-15.5, -15.5);
    return turn.map(path);
}

QPainterPath rotateArrow()
{
    QPainterPath ring;
    ring.addEllipse(QPointF(15.5, 15.5), 10, 10);
    QPainterPath inner;
    inner.addEllipse(QPointF(15.5, 15.5), 7, 7);
    QPainterPath gap;
    // This cuts the upper right quarter out of the ring. Its left edge, x 15.5, is also the base
    // of the arrowhead added below, so head and ring meet without overlapping.
    gap.addRect(QRectF(15.5, 2, 14, 12));
    QPainterPath path = ring.subtracted(inner).subtracted(gap);
    path.addPolygon(QPolygonF({{15.5, 1}, {22, 7}, {15.5, 13}}));
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before fonts can be used, and the logos and the euro button
    // draw text.
    QGuiApplication app(argc, argv);
    QString root;
    if (!takeArgument(argc, argv, "genheadbar <resources>", &root))
        return 2;
    bool ok = true;

    const struct {
        const char *name;
        Pictogram draw;
    } buttons[] = {{"home", house}, {"open", folder}, {"cart", cart}, {"pricelist", euro},
                   {"options", gear}, {"update", arrowsRound}};
    for (const auto &button : buttons) {
        const QString base = QStringLiteral("icons/head/buttons/%1_").arg(QLatin1String(button.name));
        // The save stands before "&& ok" so that it runs even after an earlier failure; the other
        // way round, the first failure would skip all later pictures.
        ok = saveRoundButtons(root, base, button.draw) && ok;
    }
    ok = saveResource(programLogo(), root, QStringLiteral("icons/head/programlogo.png")) && ok;
    ok = saveResource(keyAccountLogo(), root, QStringLiteral("icons/head/keyaccountlogo.png")) && ok;
    ok = saveResource(titlebarIcon(), root, QStringLiteral("icons/titlebar_icon.png")) && ok;

    for (int level = 0; level <= 4; ++level)
        ok = saveResource(qualityLight(level), root, QStringLiteral("icons/quality/%1.png").arg(level)) && ok;
    ok = saveResource(qualityLight(-1), root, QStringLiteral("icons/quality/disabled.png")) && ok;

    ok = saveCursor(root, QStringLiteral("sizeVer"), doubleArrow(0)) && ok;
    ok = saveCursor(root, QStringLiteral("sizeHor"), doubleArrow(90)) && ok;
    ok = saveCursor(root, QStringLiteral("sizeBDiag"), doubleArrow(45)) && ok;
    ok = saveCursor(root, QStringLiteral("sizeFDiag"), doubleArrow(-45)) && ok;
    ok = saveCursor(root, QStringLiteral("rotate"), rotateArrow()) && ok;
    return ok ? 0 : 1;
}
