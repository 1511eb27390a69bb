// Draws the pictures of the shipped template packages into a resource directory:
//   genphotofun <resources>
// Backgrounds and cover materials go to photofun/templates, their small versions and the
// product previews to photofun/thumbnails, the binding pictures to photofun/decorations,
// the photo stand-in and the barcode to icons/photofun. The pictures are ours, painted
// here; run generate.sh after changing them.
#include "picturehelpers.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// Backgrounds keep the proportions of an A4 page.
constexpr int pageWidth = 600;
// 600 / 424 is 1.415, against 297 / 210 = 1.414 for the sheet.
constexpr int pageHeight = 424;
// Serves both as the width of the small backgrounds and as the side of the square product tiles.
constexpr int thumbnailWidth = 150;

// RGB32 stores no transparency, so these pictures are saved opaque. The fill is needed even where
// a painter covers everything later, since a new QImage holds undefined pixels.
QImage opaqueImage(int width, int height, const QColor &fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// The height follows the proportions: a page of 600 x 424 becomes 150 x 106, the double-width
// waves 150 x 53. Smooth scaling averages pixels, which fine patterns such as the weave need.
QImage thumbnailOf(const QImage &picture)
{
    return picture.scaledToWidth(thumbnailWidth, Qt::SmoothTransformation);
}

// A landscape standing in for a photo in layout previews: sky, sun, two hills.
QImage photoStandIn()
{
    QImage image = opaqueImage(300, 200, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient ends at y = 140; below that its last colour simply goes on.
    QLinearGradient sky(0, 0, 0, 140);
    sky.setColorAt(0, QColor(0x8e, 0xc5, 0xe8));
    sky.setColorAt(1, QColor(0xdd, 0xee, 0xf7));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(orange);
    painter.drawEllipse(QPointF(226, 52), 24, 24);
    // Each hill is a curve from edge to edge, closed along the bottom of the picture. The far one
    // has to be painted first, as the near one covers its foot.
    QPainterPath far;
    far.moveTo(0, 150);
    far.cubicTo(70, 95, 150, 110, 300, 130);
    far.lineTo(300, 200);
    far.lineTo(0, 200);
    painter.setBrush(QColor(0x7d, 0xaa, 0x6a));
    painter.drawPath(far);
    QPainterPath near;
    near.moveTo(0, 185);
    near.cubicTo(90, 140, 200, 150, 300, 175);
    near.lineTo(300, 200);
    near.lineTo(0, 200);
    painter.setBrush(QColor(0x4f, 0x86, 0x4a));
    painter.drawPath(near);
    return image;
}

// Bars of varying width from a fixed digit string, with the digits below.
QImage barcode()
{
    // Only looks like a barcode: each digit gives one bar and one gap by simple arithmetic, not by
    // a real encoding.
    QImage image = opaqueImage(400, 120, Qt::white);
    QPainter painter(&image);
    const QString digits = QStringLiteral("4006381333931");
    int x = 20;
    for (int round = 0; round < 3; ++round) {
        for (const QChar digit : digits) {
            const int value = digit.digitValue();
            // The value modulo 3 sets the bar, and odd digits widen the gap. An 8 gives a bar of 6
            // pixels and a gap of 2, a 1 gives 4 and 4. One round of the thirteen digits moves x
            // by 78, so three rounds take it from 20 to 254.
            const int bar = 1 + value % 3;
            painter.fillRect(x, 10, bar * 2, 80, ink);
            x += bar * 2 + 2 + (value % 2) * 2;
            if (x > 370)
                break;
        }
    }
    painter.setPen(ink);
    painter.setFont(sansFont(16, false));
    painter.drawText(QRect(0, 92, 400, 24), Qt::AlignCenter, digits);
    return image;
}

// Also the ground that greyFront() and travelPage() paint on.
QImage plainBackground(const QColor &colour)
{
    return opaqueImage(pageWidth, pageHeight, colour);
}

// Warm sand with a soft light in the middle.
QImage sand()
{
    QImage image = opaqueImage(pageWidth, pageHeight, QColor(0xef, 0xe2, 0xc6));
    QPainter painter(&image);
    // The radius of 420 reaches beyond the corners, which lie 367 from the centre, so the light
    // falls off over the whole page without a visible edge.
    QRadialGradient light(pageWidth / 2.0, pageHeight / 2.0, pageWidth * 0.7);
    light.setColorAt(0, QColor(0xfa, 0xf2, 0xe2));
    light.setColorAt(1, QColor(0xe4, 0xd2, 0xab));
    painter.fillRect(image.rect(), light);
    return image;
}

// A pale sky with a few round clouds.
QImage skyBlue()
{
    QImage image = opaqueImage(pageWidth, pageHeight, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, pageHeight);
    sky.setColorAt(0, QColor(0xb9, 0xdc, 0xf2));
    sky.setColorAt(1, QColor(0xee, 0xf7, 0xfc));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    // Partly transparent, and each ellipse is drawn on its own: where two overlap the white gets
    // denser, which gives the clouds some body.
    painter.setBrush(QColor(255, 255, 255, 170));
    // Two clouds of three ellipses each. Their centres are 35 to 40 apart across, less than the
    // half-width of 42, so the parts of a cloud run into each other.
    const QPointF clouds[] = {{110, 90}, {150, 80}, {185, 95}, {420, 300}, {460, 285}, {500, 302}};
    for (const QPointF &centre : clouds)
        painter.drawEllipse(centre, 42, 26);
    return image;
}

// Waves across a spread: twice as wide as a page.
QImage waves()
{
    QImage image = opaqueImage(2 * pageWidth, pageHeight, QColor(0xe9, 0xf3, 0xf8));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tones[] = {QColor(0xc6, 0xe0, 0xee), QColor(0x9c, 0xc9, 0xe1), QColor(0x6d, 0xaa, 0xcc),
                            QColor(0x3f, 0x86, 0xb3)};
    // Painted from back to front. Each band fills everything down to the lower edge, and the next,
    // 55 pixels lower and darker, covers it again: the base lines are 200, 255, 310 and 365.
    // Another order would hide bands.
    for (int band = 0; band < 4; ++band) {
        QPainterPath path;
        const double base = 200 + band * 55;
        path.moveTo(0, base);
        // Steps of 10 pixels are fine enough for a wave about 597 pixels long (2 pi x 95). The
        // width is a multiple of the step, so the last point lies exactly on the right edge. The
        // shift by 70 per band keeps the crests from lining up.
        for (int x = 0; x <= 2 * pageWidth; x += 10)
            path.lineTo(x, base + 18 * std::sin((x + band * 70) / 95.0));
        path.lineTo(2 * pageWidth, pageHeight);
        path.lineTo(0, pageHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tones[band]);
        painter.drawPath(path);
    }
    return image;
}

// Red circles of several strengths on a pale red ground: the colour variants replace the
// hue and keep (or fade) the saturation, so the picture must have one.
QImage multicolor()
{
    // Hue 0 with a saturation of 30 rather than a grey, so that the ground takes part in a change
    // of hue as well.
    QImage image = opaqueImage(pageWidth, pageHeight, QColor::fromHsv(0, 30, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 7; ++column) {
            // Spreads the strengths without random numbers, so each run paints the same picture.
            // Row 1, column 2 has index 9 and step 333: saturation 110 + 53 = 163, brightness 170
            // + 31 = 201.
            const int step = (row * 7 + column) * 37;
            painter.setBrush(QColor::fromHsv(0, 110 + step % 140, 170 + (step / 3) % 80));
            // Gives 22, 31, 40 or 49. Neighbours in a row differ by two steps, so their radii add
            // up to 80 at most and stay within the column distance of 86.
            const double radius = 22 + ((row + 2 * column) % 4) * 9;
            painter.drawEllipse(QPointF(45 + column * 86, 40 + row * 88), radius, radius);
        }
    }
    return image;
}

// A woven cover: fine crossing threads in one colour.
QImage weave(const QColor &colour)
{
    QImage image = opaqueImage(pageWidth, pageHeight, colour);
    QPainter painter(&image);
    // Both thread tones are derived from the cover's colour, so a new colour needs no further
    // values.
    const QColor light = colour.lighter(118);
    const QColor dark = colour.darker(115);
    for (int y = 0; y < pageHeight; y += 4)
        painter.fillRect(0, y, pageWidth, 1, light);
    // Drawn after the horizontal threads, so the dark ones lie on top at the crossings. Both leave
    // three of four pixels in the ground colour.
    for (int x = 0; x < pageWidth; x += 4)
        painter.fillRect(x, 0, 1, pageHeight, dark);
    return image;
}

// Leather: a brown ground with a pattern of small darker grains.
QImage leather()
{
    QImage image = opaqueImage(pageWidth, pageHeight, QColor(0x6b, 0x43, 0x26));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x55, 0x33, 0x1c));
    for (int y = 6; y < pageHeight; y += 14) {
        // Shifts every other row by half the grain distance: y = 6 starts at x = 0, y = 20 at 7, y
        // = 34 at 0 again. Without it the grains would stand in plain columns.
        for (int x = (y / 14) % 2 * 7; x < pageWidth; x += 14)
            painter.drawEllipse(QPointF(x, y), 3.2, 2.4);
    }
    return image;
}

// A light grey cover with a thin frame.
QImage greyFront()
{
    QImage image = plainBackground(QColor(0xda, 0xda, 0xda));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0xb8, 0xb8, 0xb8), 3));
    // An outline drawn by QPainter reaches one pixel beyond the width and height of its rectangle.
    // Taking off 25 instead of 24 at the right and bottom makes the margins equal: the line runs
    // at x = 24 and x = 575 of 0 to 599.
    painter.drawRect(image.rect().adjusted(24, 24, -25, -25));
    return image;
}

// Travel pages: a dotted route across the page with a marker, a compass and a stamp.
QImage travelPage(int page)
{
    QImage image = plainBackground(QColor(0xf7, 0xf1, 0xe3));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xc9, 0x7b, 0x3a), 3, Qt::DotLine, Qt::RoundCap));
    QPainterPath route;
    route.moveTo(30, 380 - page * 40);
    route.cubicTo(200, 250 + page * 30, 380, 420 - page * 60, 570, 60 + page * 50);
    painter.drawPath(route);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc9, 0x4a, 0x3a));
    // Pages 1, 2 and 3 put the marker at 0.55, 0.75 and 0.95 of the route. pointAtPercent() takes
    // 0 to 1 only, so a fourth page, at 1.15, would need another formula.
    const QPointF marker = route.pointAtPercent(0.35 + page * 0.2);
    painter.drawEllipse(marker, 9, 9);
    painter.setPen(QPen(subInk, 2));
    painter.setBrush(Qt::NoBrush);
    // Odd pages have the compass at the lower right, even ones at the upper left.
    const QPointF compass(page % 2 ? 520 : 80, page % 2 ? 350 : 70);
    painter.drawEllipse(compass, 34, 34);
    painter.drawLine(compass + QPointF(0, -30), compass + QPointF(0, 30));
    painter.drawLine(compass + QPointF(-30, 0), compass + QPointF(30, 0));
    painter.setFont(sansFont(14, true));
    // The box ends 36 above the centre, just outside the circle of radius 34, and is centred on
    // the needle.
    painter.drawText(QRectF(compass.x() - 8, compass.y() - 52, 16, 16), Qt::AlignCenter, QStringLiteral("N"));
    return image;
}

// Shows the first travel page scaled to the small size, 424 x 150 / 600 = 106 high, with a line
// down the middle like the fold of a spread.
QImage travelThumbnail()
{
    QImage image = opaqueImage(thumbnailWidth, 106, QColor(0xf7, 0xf1, 0xe3));
    QPainter painter(&image);
    painter.drawImage(QRect(0, 0, thumbnailWidth, 106), travelPage(1));
    painter.setPen(QPen(QColor(0x9c, 0x8a, 0x6a), 1));
    painter.drawLine(thumbnailWidth / 2, 0, thumbnailWidth / 2, 106);
    return image;
}

// A product in front view on a square tile: a book, a calendar with its spiral.
QImage productPreview(const QSizeF &page, bool calendar, const QString &label)
{
    QImage image = opaqueImage(thumbnailWidth, thumbnailWidth, QColor(0xf3, 0xf6, 0xf8));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the proportions of the page matter, its unit drops out: 297 x 210 becomes 110 x 77.8
    // and 210 x 450 becomes 51.3 x 110.
    const QSizeF fitted = page.scaled(QSizeF(110, 110), Qt::KeepAspectRatio);
    const QRectF sheet(QPointF((thumbnailWidth - fitted.width()) / 2, (thumbnailWidth - fitted.height()) / 2 + 4),
                       fitted);
    // The shadow is painted first and three pixels off, so that the white sheet leaves only a rim
    // of it at the right and bottom.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRect(sheet.translated(3, 3));
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    // A calendar keeps 45 percent of its height free below the photo for the date lines, a book 25
    // percent. The photo is stretched to this area, whatever its own proportions.
    const QRectF photo = sheet.adjusted(sheet.width() * 0.1, sheet.height() * 0.1, -sheet.width() * 0.1,
                                        -sheet.height() * (calendar ? 0.45 : 0.25));
    painter.drawImage(photo, photoStandIn());
    if (calendar) {
        painter.setPen(QPen(QColor(0xc4, 0xcc, 0xd4), 1));
        // The four lines share the room left below the photo. For a page of 210 x 297 the sheet
        // ends at 134 and the photo at 84.5, so the lines start at 90.5 and follow each other by
        // 9.4.
        const double top = photo.bottom() + 6;
        for (int row = 0; row < 4; ++row)
            painter.drawLine(QPointF(photo.left(), top + row * (sheet.bottom() - top - 6) / 4),
                             QPointF(photo.right(), top + row * (sheet.bottom() - top - 6) / 4));
        painter.setPen(QPen(subInk, 1.5));
        // The loops sit astride the upper edge, one every 9 pixels, so a wider sheet gets more of
        // them.
        for (double x = sheet.left() + 8; x < sheet.right() - 4; x += 9)
            painter.drawEllipse(QPointF(x, sheet.top()), 2.5, 4);
    } else {
        // A book shows its spine instead, as a coloured strip along the left edge.
        painter.fillRect(QRectF(sheet.left(), sheet.top(), 5, sheet.height()), accent);
    }
    painter.setPen(ink);
    painter.setFont(sansFont(13, true));
    painter.drawText(QRectF(0, thumbnailWidth - 22, thumbnailWidth, 20), Qt::AlignCenter, label);
    return image;
}

// One wire loop of a spiral binding, seen from the front.
QImage spiralLoop(int width, int height)
{
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dark at both sides and light in the middle, which makes the flat stroke look like round
    // wire.
    QLinearGradient metal(0, 0, width, 0);
    metal.setColorAt(0, QColor(0x5c, 0x63, 0x6b));
    metal.setColorAt(0.5, QColor(0xd9, 0xde, 0xe3));
    metal.setColorAt(1, QColor(0x5c, 0x63, 0x6b));
    painter.setPen(QPen(QBrush(metal), width / 5.0, Qt::SolidLine, Qt::RoundCap));
    // QPainter counts angles in sixteenths of a degree, anticlockwise from the right. The arc
    // starts at 30 degrees and runs for 300, which leaves an opening of 60 degrees at the right.
    painter.drawArc(QRectF(width * 0.2, height * 0.1, width * 0.6, height * 0.8), 30 * 16, 300 * 16);
    return image;
}

// The shade of a glued spine across the middle of a spread.
QImage bindingShade()
{
    QImage image = transparentImage(60, 400);
    QPainter painter(&image);
    // Fully transparent at both edges and darkest in the middle, at 70 of 255, so it can lie over
    // pages without showing a border.
    QLinearGradient shade(0, 0, 60, 0);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.5, QColor(0, 0, 0, 70));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(image.rect(), shade);
    return image;
}

// The hook of a wall calendar, 200 x 180.
QImage hook()
{
    QImage image = transparentImage(200, 180);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the stroke, 7 pixels, lies outside the path. With the ends at y = 170 the round caps
    // reach 177 and stay within the 180 of the picture.
    painter.setPen(QPen(QColor(0x6e, 0x76, 0x7f), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(20, 170);
    path.lineTo(100, 40);
    path.lineTo(180, 170);
    painter.drawPath(path);
    // No brush is set, so this is an open ring. It is centred a little above the tip of the wire
    // and overlaps it.
    painter.drawEllipse(QPointF(100, 32), 16, 16);
    return image;
}

// A punched hole, 60 x 240: a rounded slot.
QImage hole()
{
    QImage image = transparentImage(60, 240);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x8a, 0x92, 0x9a), 3));
    painter.setBrush(QColor(0x30, 0x36, 0x3c, 200));
    // The corner radius is half the width of 48, which turns both ends into half circles. The
    // margin of 6 leaves room for the outline.
    painter.drawRoundedRect(QRectF(6, 6, 48, 228), 24, 24);
    return image;
}

// Writes the picture and its small version under the same name in two folders. When the first
// write fails the second is not tried.
bool saveBackground(const QString &root, const QString &name, const QImage &picture)
{
    return saveResource(picture, root, QStringLiteral("photofun/templates/") + name)
        && saveResource(thumbnailOf(picture), root, QStringLiteral("photofun/thumbnails/") + name);
}

} // namespace

int main(int argc, char **argv)
{
    // Needed for the fonts: the barcode, the compass and the product labels paint text.
    QGuiApplication app(argc, argv);
    QString root;
    if (!takeArgument(argc, argv, "genphotofun <resources>", &root))
        return 2;

    bool ok = saveResource(photoStandIn(), root, QStringLiteral("icons/photofun/bookbackground.png"));
    // The save stands before "&& ok" so that it is carried out even after an earlier failure.
    // Turned round, the first failure would skip all pictures that follow.
    ok = saveResource(barcode(), root, QStringLiteral("icons/photofun/dummy-barcode.png")) && ok;

    ok = saveBackground(root, QStringLiteral("weiss-201.png"), plainBackground(Qt::white)) && ok;
    ok = saveBackground(root, QStringLiteral("sand.png"), sand()) && ok;
    ok = saveBackground(root, QStringLiteral("himmelblau.png"), skyBlue()) && ok;
    ok = saveBackground(root, QStringLiteral("wellen.png"), waves()) && ok;
    ok = saveBackground(root, QStringLiteral("multicolor.png"), multicolor()) && ok;
    ok = saveBackground(root, QStringLiteral("empty-ffffff.png"), plainBackground(Qt::white)) && ok;
    ok = saveBackground(root, QStringLiteral("empty-dadada.png"), plainBackground(QColor(0xda, 0xda, 0xda))) && ok;
    ok = saveBackground(root, QStringLiteral("front-dadada.png"), greyFront()) && ok;
    ok = saveBackground(root, QStringLiteral("clamp-000000.png"), plainBackground(QColor(0x1b, 0x1b, 0x1b))) && ok;
    ok = saveBackground(root, QStringLiteral("cromo-18.png"), weave(QColor(0x7a, 0x1f, 0x26))) && ok;
    ok = saveBackground(root, QStringLiteral("leather-14.png"), leather()) && ok;

    // These pages get no small version each; one common thumbnail is saved after the loop. The
    // pages view harness finds the pages by the names "reise-1.png" to "reise-3.png", so a change
    // of name has to be made there too.
    for (int page = 1; page <= 3; ++page) {
        ok = saveResource(travelPage(page), root, QStringLiteral("photofun/templates/normal/00/reise/reise-%1.png").arg(page))
            && ok;
    }
    ok = saveResource(travelThumbnail(), root, QStringLiteral("photofun/templates/normal/00/reise/reise.png")) && ok;

    // The page sizes serve for the proportions alone, and the calendar flag picks the date lines
    // and spiral over the spine strip.
    const struct
    {
        const char *name;
        QSizeF page;
        bool calendar;
        const char *label;
    } previews[] = {
        {"vorschau-alb6.png", {297, 210}, false, "A4 quer"},
        {"vorschau-alb8.png", {210, 210}, false, "21x21"},
        {"vorschau-alb9.png", {148, 105}, false, "A6"},
        {"vorschau-alb13.png", {210, 148}, false, "Fotoheft"},
        {"vorschau-alb15.png", {297, 210}, false, "A4 Hardcover"},
        {"vorschau-alb17.png", {200, 200}, false, "20x20 Hardcover"},
        {"vorschau-cal7.png", {210, 100}, true, "Tisch"},
        {"vorschau-cal8.png", {210, 450}, true, "Familie"},
        {"vorschau-cal9.png", {210, 297}, true, "A4"},
        {"vorschau-cal10.png", {210, 148}, true, "Aufsteller"},
        {"vorschau-cal11.png", {297, 420}, true, "A3"},
        {"vorschau-cal12.png", {105, 297}, true, "Küche"},
        {"vorschau-cal13.png", {420, 297}, true, "Jahr"},
    };
    for (const auto &preview : previews) {
        // The labels are read as UTF-8 because of the umlaut in "Küche"; the file names are plain
        // ASCII, for which QLatin1String is enough.
        ok = saveResource(productPreview(preview.page, preview.calendar, QString::fromUtf8(preview.label)), root,
                          QStringLiteral("photofun/thumbnails/") + QLatin1String(preview.name))
            && ok;
    }

    ok = saveResource(spiralLoop(40, 80), root, QStringLiteral("photofun/decorations/spiralbinding.png")) && ok;
    // The loop is drawn lying, 80 x 40, and turned clockwise into 40 x 80, which brings its
    // opening from the right to the bottom. The stroke follows the width before turning, so it is
    // 16 pixels thick against 8 in the picture above.
    ok = saveResource(spiralLoop(80, 40).transformed(QTransform().rotate(90)), root,
                      QStringLiteral("photofun/decorations/spiralbinding-one-loop-vertical.png"))
        && ok;
    ok = saveResource(bindingShade(), root, QStringLiteral("photofun/decorations/normalbinding2.png")) && ok;
    ok = saveResource(hook(), root, QStringLiteral("photofun/decorations/20mm-hook-alpha.png")) && ok;
    ok = saveResource(hole(), root, QStringLiteral("photofun/decorations/6mm-hole-alpha.png")) && ok;
    // A single failed picture is enough for exit code 1, so a calling script can notice it.
    return ok ? 0 : 1;
}
