// Draws the pictures of the shipped start screen into a resource directory:
//   genstartscreen <resources>
// The pictures are ours, painted here with QPainter in the colours of "appearance.xml";
// run generate.sh after changing them. "layout.xml" beside them places them.
#include "picturehelpers.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

namespace {

// Paints the start screen's cards, pills, side buttons, tabs and page backgrounds and writes each
// as a PNG below the resource directory given on the command line. The builders productCard, pill,
// sideButton and tab each return one picture for one CardState, and the matching saveCard,
// savePill, saveSide and saveTab call them three times and add a suffix per state. Cards take
// their illustration as a function pointer, so the seven illustrations share one frame. Everything
// goes out through save, which needs s_root to be set first and gathers failures in s_ok, from
// which main takes the exit code.
const QColor border(0xcf, 0xd8, 0xe0);
// Fill of an inactive tab; tabHover replaces it in the hover state, while the active tab is white.
const QColor tabFill(0xd3, 0xdc, 0xe4);
const QColor tabHover(0xe4, 0xea, 0xef);

// Filled by takeArgument in main before the first picture is saved; save reads it for each file.
QString s_root;
// Starts true and can only turn false: once one save has failed, it stays false for the rest of
// the run.
bool s_ok = true;

// Names are relative to the startscreen folder and include the file extension.
void save(const QImage &image, const QString &name)
{
    // saveResource stands on the left of the && so that it still runs after an earlier failure.
    // With the operands swapped, the first failed file would stop all later ones from being
    // written.
    s_ok = saveResource(image.convertToFormat(QImage::Format_ARGB32), s_root, QStringLiteral("startscreen/") + name)
        && s_ok;
}

// Render hints belong to a painter, not to an image, so each builder calls this right after
// creating its own painter.
void antialias(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

// A soft shadow under a rounded rectangle: a few widening, fading outlines.
void softShadow(QPainter &painter, const QRectF &rect, qreal radius, int strength = 10)
{
    // Callers set their pen before asking for a shadow and go on drawing with it afterwards, so
    // the pen and brush changed here have to be put back.
    painter.save();
    painter.setPen(Qt::NoPen);
    // Runs from the widest outline to the narrowest. Each has an alpha of only 5 of 255, but they
    // pile up: under the middle of the shape all of them overlap, which for a strength of 10 gives
    // about 18 percent cover, while the outer rim gets a single layer.
    for (int i = strength; i > 0; --i) {
        painter.setBrush(QColor(20, 40, 60, 5));
        // The outline grows more downwards than upwards, so the light seems to come from above.
        // For i = 10 it reaches 5 to the left and right, 2.5 up and 8 down. The corner radius
        // grows by the same i / 2 as the sides.
        painter.drawRoundedRect(rect.adjusted(-i / 2.0, -i / 4.0, i / 2.0, i * 0.8), radius + i / 2.0,
                                radius + i / 2.0);
    }
    painter.restore();
}

// ---------------------------------------------------------------- photographs
// The "photos" on the products: a sky, a sun and hills, in one of four moods.
void landscape(QPainter &painter, const QRectF &rect, int mood)
{
    struct Mood {
        // The rows of moods are filled in by position, so this order must match theirs: changing
        // one without the other would swap colours without a compile error.
        QColor skyTop, skyBottom, sun, far, near;
    };
    static const Mood moods[] = {
        {QColor(0x6c, 0xb4, 0xe4), QColor(0xd8, 0xee, 0xfa), QColor(0xff, 0xd5, 0x6b), QColor(0x7f, 0xb0, 0x8c),
         QColor(0x3f, 0x8a, 0x5a)},
        {QColor(0xf0, 0x8a, 0x5d), QColor(0xfd, 0xd8, 0x9c), QColor(0xff, 0xf1, 0xc1), QColor(0x9b, 0x6a, 0x8c),
         QColor(0x5a, 0x3d, 0x6e)},
        {QColor(0x3a, 0x8f, 0xb0), QColor(0xbf, 0xe6, 0xe8), QColor(0xff, 0xff, 0xff), QColor(0x4f, 0x9d, 0xa6),
         QColor(0x1f, 0x6e, 0x7a)},
        {QColor(0x9a, 0xc6, 0xe8), QColor(0xf4, 0xf7, 0xfb), QColor(0xff, 0xe3, 0x8a), QColor(0xc9, 0xd9, 0xe6),
         QColor(0x8d, 0xa9, 0xc0)},
    };
    // Larger moods wrap around, so 5 gives the same picture as 1. A mood must not be negative,
    // because % keeps the sign and the index would fall before the table.
    const Mood &m = moods[mood % 4];
    painter.save();
    // The clip cuts off whatever the sun or the hills draw outside the picture. It replaces a clip
    // the caller has set, such as the card outline in productCard, until the restore at the end
    // brings that one back.
    painter.setClipRect(rect);
    QLinearGradient sky(rect.topLeft(), rect.bottomLeft());
    sky.setColorAt(0, m.skyTop);
    sky.setColorAt(1, m.skyBottom);
    painter.fillRect(rect, sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m.sun);
    const qreal w = rect.width();
    const qreal h = rect.height();
    // Both radii come from the height, which keeps the sun round in wide and narrow pictures
    // alike. Its centre sits at 0.7 of the width for even moods and 0.6 for odd ones. For the 118
    // x 96 picture of mood 0 in photoBook that is 82.6 across and 30.72 down, with a radius of
    // 11.52.
    painter.drawEllipse(QPointF(rect.left() + w * (0.7 - 0.1 * (mood % 2)), rect.top() + h * 0.32), h * 0.12,
                        h * 0.12);
    // All points of the hills are fractions of the rectangle, so the same scene fits any size. The
    // far range goes first, because the near one has to cover its lower part.
    QPainterPath far;
    far.moveTo(rect.left(), rect.top() + h * 0.7);
    far.cubicTo(rect.left() + w * 0.25, rect.top() + h * 0.45, rect.left() + w * 0.45, rect.top() + h * 0.62,
                rect.left() + w * 0.62, rect.top() + h * 0.55);
    far.cubicTo(rect.left() + w * 0.8, rect.top() + h * 0.48, rect.left() + w * 0.9, rect.top() + h * 0.6,
                rect.right(), rect.top() + h * 0.58);
    // Running through both bottom corners makes the curve an area; filling closes the last side by
    // itself.
    far.lineTo(rect.bottomRight());
    far.lineTo(rect.bottomLeft());
    painter.setBrush(m.far);
    painter.drawPath(far);
    QPainterPath near;
    near.moveTo(rect.left(), rect.top() + h * 0.85);
    near.cubicTo(rect.left() + w * 0.3, rect.top() + h * 0.7, rect.left() + w * 0.6, rect.top() + h * 0.95,
                 rect.right(), rect.top() + h * 0.75);
    near.lineTo(rect.bottomRight());
    near.lineTo(rect.bottomLeft());
    painter.setBrush(m.near);
    painter.drawPath(near);
    painter.restore();
}

// A print with a white border, turned by the angle around its centre.
void print(QPainter &painter, const QPointF &centre, const QSizeF &size, qreal angle, int mood)
{
    // Moving the origin to the centre before turning is what makes the print spin around its own
    // middle. In the other order the centre itself would swing around the old origin.
    painter.save();
    painter.translate(centre);
    painter.rotate(angle);
    const QRectF paper(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    softShadow(painter, paper, 2, 8);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(paper);
    // Leaves a white border of 8 on each side, so a 180 x 130 print shows a 164 x 114 picture. The
    // size therefore has to be more than 16 both ways.
    landscape(painter, paper.adjusted(8, 8, -8, -8), mood);
    painter.restore();
}

// Grey bars standing for lines of text.
void textLines(QPainter &painter, const QRectF &area, int lines, const QColor &color)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal step = area.height() / lines;
    for (int i = 0; i < lines; ++i) {
        // The last line is cut to 60 percent like the end of a paragraph, and odd lines are 8
        // percent shorter for a ragged edge. Four lines in an area of 110 x 40 give widths of 110,
        // 101.2, 110 and 66 at a distance of 10, each bar 4.5 high.
        const qreal width = area.width() * (i == lines - 1 ? 0.6 : 1.0 - 0.08 * (i % 2));
        painter.drawRoundedRect(QRectF(area.left(), area.top() + i * step, width, step * 0.45), 2, 2);
    }
    painter.restore();
}

// ---------------------------------------------------------------- illustrations
// Each fills a 360 x 300 area.
void photoBook(QPainter &p)
{
    // The cover peeking out below the open pages.
    p.setPen(Qt::NoPen);
    // The shadow has to come before the cover and the cover before the pages, since each covers
    // part of the one before.
    softShadow(p, QRectF(30, 70, 300, 190), 8, 14);
    p.setBrush(accent.darker(115));
    p.drawRoundedRect(QRectF(26, 66, 308, 196), 8, 8);
    // Two pages, slightly curved towards the spine.
    for (int side = 0; side < 2; ++side) {
        QPainterPath page;
        // Each page is 146 wide, so the left one spans 34 to 180 and the right one 180 to 326, and
        // they meet at the spine.
        const qreal x0 = side == 0 ? 34 : 180;
        page.moveTo(x0, 72);
        page.lineTo(x0 + 146, 72);
        page.lineTo(x0 + 146, 252);
        page.lineTo(x0, 252);
        page.closeSubpath();
        // Both gradients start at the spine and run outwards, left or right depending on the side.
        // The grey is gone after 12 percent of the way, about 17.5 units, which leaves a narrow
        // dark fold on both pages.
        QLinearGradient shade(180, 0, side == 0 ? 34 : 326, 0);
        shade.setColorAt(0, QColor(0xe9, 0xed, 0xf1));
        shade.setColorAt(0.12, Qt::white);
        shade.setColorAt(1, Qt::white);
        p.setBrush(shade);
        p.drawPath(page);
    }
    landscape(p, QRectF(48, 86, 118, 96), 0);
    textLines(p, QRectF(48, 196, 110, 40), 4, QColor(0xc9, 0xd3, 0xdc));
    landscape(p, QRectF(194, 86, 118, 68), 1);
    landscape(p, QRectF(194, 162, 56, 76), 2);
    landscape(p, QRectF(256, 162, 56, 76), 3);
    // The spine line comes last, as it would otherwise lose half its width under each page.
    p.setPen(QPen(QColor(0, 0, 0, 40), 2));
    p.drawLine(QPointF(180, 72), QPointF(180, 252));
}

void calendar(QPainter &p)
{
    const QRectF sheet(70, 40, 220, 240);
    softShadow(p, sheet, 6, 14);
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(sheet, 6, 6);
    landscape(p, QRectF(84, 62, 192, 112), 2);
    p.setFont(sansFont(15, true));
    p.setPen(accent);
    p.drawText(QRectF(84, 178, 192, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Juli"));
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 7; ++column) {
            // One day stands out in orange: row 2 and column 4, at (194, 238).
            const bool marked = row == 2 && column == 4;
            p.setBrush(marked ? orange : QColor(0xdd, 0xe4, 0xea));
            p.drawRoundedRect(QRectF(84 + column * 27.5, 204 + row * 17, 22, 12), 2, 2);
        }
    }
    // The spiral binding and the hook.
    p.setPen(QPen(QColor(0x5a, 0x6b, 0x7b), 3, Qt::SolidLine, Qt::RoundCap));
    // The 14 rings run from x = 84 to 272.5. Each goes from y = 32 to 48 and so crosses the
    // sheet's upper edge at 40.
    for (int i = 0; i < 14; ++i) {
        const qreal x = 84 + i * 14.5;
        p.drawLine(QPointF(x, 32), QPointF(x + 3, 48));
    }
    p.setPen(QPen(QColor(0x5a, 0x6b, 0x7b), 2));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, hence the factor 16. Half a turn from 0 draws the
    // upper half of the circle.
    p.drawArc(QRectF(168, 14, 24, 24), 0, 180 * 16);
}

void cards(QPainter &p)
{
    // An envelope behind a standing folded card.
    const QRectF envelope(40, 120, 210, 140);
    softShadow(p, envelope, 4);
    p.setPen(QPen(QColor(0xe0, 0xc0, 0x90), 1));
    p.setBrush(QColor(0xfb, 0xe3, 0xbd));
    p.drawRoundedRect(envelope, 4, 4);
    QPainterPath flap;
    flap.moveTo(envelope.topLeft());
    flap.lineTo(envelope.center().x(), envelope.top() + 78);
    flap.lineTo(envelope.topRight());
    p.setPen(QPen(QColor(0xe0, 0xb7, 0x7a), 2));
    // The flap path is left open and unfilled, so only its two slanting edges appear; with a brush
    // the whole triangle would be painted over the envelope.
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);

    p.save();
    // From here to the restore, coordinates are relative to this point and tilted by 6 degrees, so
    // the card, its photo and its text turn as one piece.
    p.translate(225, 150);
    p.rotate(6);
    const QRectF card(-80, -115, 160, 220);
    softShadow(p, card, 3, 12);
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::white);
    p.drawRect(card);
    landscape(p, QRectF(-68, -103, 136, 126), 1);
    p.setFont(sansFont(18, true));
    p.setPen(accent);
    p.drawText(QRectF(-68, 32, 136, 28), Qt::AlignCenter, QStringLiteral("Alles Gute!"));
    textLines(p, QRectF(-50, 70, 100, 22), 2, QColor(0xd5, 0xdc, 0xe3));
    p.restore();
}

void gifts(QPainter &p)
{
    // A mug with a photo around it.
    const QRectF body(60, 70, 170, 190);
    softShadow(p, body, 18, 14);
    p.setPen(QPen(QColor(0x5a, 0x6b, 0x7b, 120), 14, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Starts at -80 degrees, near the bottom, and sweeps 160 degrees counter-clockwise, so the
    // handle bulges to the right.
    p.drawArc(QRectF(196, 110, 80, 100), -80 * 16, 160 * 16);
    p.setPen(Qt::NoPen);
    QLinearGradient porcelain(body.topLeft(), body.topRight());
    porcelain.setColorAt(0, QColor(0xe8, 0xec, 0xf0));
    porcelain.setColorAt(0.4, Qt::white);
    porcelain.setColorAt(1, QColor(0xdc, 0xe2, 0xe8));
    p.setBrush(porcelain);
    p.drawRoundedRect(body, 18, 18);
    landscape(p, QRectF(78, 104, 134, 110), 0);
    p.setBrush(QColor(0xcf, 0xd8, 0xe0));
    p.drawEllipse(QRectF(62, 62, 166, 20));

    // A present beside it.
    const QRectF box(236, 186, 92, 74);
    softShadow(p, box, 4);
    p.setBrush(orange);
    p.drawRoundedRect(box, 4, 4);
    p.setBrush(QColor(0xf7, 0xc2, 0x6b));
    p.drawRoundedRect(QRectF(230, 170, 104, 22), 4, 4);
    p.setBrush(accent);
    // The ribbon runs from the lid's upper edge at 170 down to the bottom of the box at 260. It is
    // centred on x = 282, which is also the middle of box and lid and the point where the two
    // loops of the bow meet.
    p.drawRect(QRectF(276, 170, 12, 90));
    p.setPen(QPen(accent, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(258, 150, 24, 20));
    p.drawEllipse(QRectF(282, 150, 24, 20));
}

void prints(QPainter &p)
{
    // Later prints lie on top of earlier ones, so the largest and almost straight one comes last.
    // The moods differ to keep the photos apart.
    print(p, QPointF(130, 165), QSizeF(180, 130), -10, 2);
    print(p, QPointF(235, 150), QSizeF(180, 130), 7, 1);
    print(p, QPointF(180, 185), QSizeF(196, 142), -1, 0);
}

void openProject(QPainter &p)
{
    // A folder holding a saved book.
    QPainterPath back;
    back.addRoundedRect(QRectF(50, 70, 260, 190), 10, 10);
    back.addRoundedRect(QRectF(50, 56, 110, 40), 8, 8);
    softShadow(p, QRectF(50, 70, 260, 190), 10, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe0, 0x93, 0x2b));
    p.drawPath(back.simplified());
    p.save();
    p.translate(182, 140);
    p.rotate(-6);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(-95, -70, 190, 120));
    landscape(p, QRectF(-85, -60, 84, 70), 3);
    landscape(p, QRectF(5, -60, 80, 70), 0);
    textLines(p, QRectF(-85, 18, 170, 24), 2, QColor(0xc9, 0xd3, 0xdc));
    p.restore();
    QLinearGradient front(0, 120, 0, 260);
    front.setColorAt(0, orange);
    front.setColorAt(1, QColor(0xe8, 0x96, 0x2a));
    p.setBrush(front);
    // The front is painted after the book, which makes the book look tucked into the folder. It is
    // wider at the top than at the bottom, 280 against 252, as if tilted forward. It has no
    // outline because the restore brought back the empty pen set before the book.
    p.drawPolygon(QPolygonF({{40, 130}, {320, 130}, {306, 260}, {54, 260}}));
    p.setFont(sansFont(18, true));
    p.setPen(Qt::white);
    p.drawText(QRectF(54, 180, 252, 40), Qt::AlignCenter, QStringLiteral(".qpb"));
}

void help(QPainter &p)
{
    p.setPen(Qt::NoPen);
    QRadialGradient glow(QPointF(180, 150), 130);
    glow.setColorAt(0, QColor(0xd6, 0xe6, 0xf2));
    // The same colour with zero alpha lets the glow fade out without changing its tint. The
    // gradient's radius equals that of the ellipse, so no edge is visible.
    glow.setColorAt(1, QColor(0xd6, 0xe6, 0xf2, 0));
    p.setBrush(glow);
    p.drawEllipse(QPointF(180, 150), 130, 130);
    softShadow(p, QRectF(110, 80, 140, 140), 70, 12);
    p.setBrush(accent);
    p.drawEllipse(QRectF(110, 80, 140, 140));
    p.setFont(sansFont(96, true));
    p.setPen(Qt::white);
    p.drawText(QRectF(110, 80, 140, 140), Qt::AlignCenter, QStringLiteral("?"));
    // Small pages floating around the mark.
    const QPointF pages[] = {{70, 90}, {290, 110}, {80, 220}, {280, 220}};
    // The bound must match the number of entries in pages. Even pages tilt to the left and odd
    // ones to the right; only page 1 has orange lines.
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(pages[i]);
        p.rotate(i % 2 ? 8 : -8);
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(-26, -20, 52, 40), 3, 3);
        textLines(p, QRectF(-18, -12, 36, 24), 3, i == 1 ? orange : QColor(0xc9, 0xd3, 0xdc));
        p.restore();
    }
}

using Illustration = void (*)(QPainter &);

// ---------------------------------------------------------------- product cards
enum CardState { CardNormal, CardOver, CardDown };

// A product card of 360 x 400: the illustration above, its caption in a bar below.
QImage productCard(Illustration draw, const QString &caption, CardState state)
{
    QImage image = transparentImage(360, 400);
    QPainter p(&image);
    antialias(p);
    const QRectF card(8, 6, 344, 384);
    // The hover state raises the card by 2. Outline, shadow, illustration and caption bar all add
    // this value, so a new part of the card has to add it too or it will stay behind.
    const qreal lift = state == CardOver ? -2 : 0;
    softShadow(p, card.translated(0, lift), 14, state == CardOver ? 14 : 9);
    QPainterPath outline;
    outline.addRoundedRect(card.translated(0, lift), 14, 14);
    p.setPen(state == CardNormal ? QPen(border, 1) : QPen(accent, 2));
    QLinearGradient fill(0, 0, 0, 400);
    fill.setColorAt(0, QColor(0xf7, 0xfa, 0xfc));
    fill.setColorAt(1, QColor(0xe9, 0xef, 0xf4));
    p.setBrush(fill);
    p.drawPath(outline);

    p.save();
    // The clip is set before the translate because it is taken in the coordinates valid at that
    // moment; afterwards it would be shifted down with the illustration.
    p.setClipPath(outline);
    // Places the 300 high illustration at 14 to 314, which ends just above the bar at 318.
    p.translate(0, 14 + lift);
    draw(p);
    // Illustrations leave their own pen, brush and font behind; this drops them together with the
    // clip and the shift.
    p.restore();

    // The bar ends at 390, exactly the lower edge of the card. Its corners are square, and the
    // outline clip below rounds them.
    const QRectF bar(8, 318 + lift, 344, 72);
    p.save();
    p.setClipPath(outline);
    p.fillRect(bar, state == CardDown ? accent.darker(120) : state == CardOver ? accent : QColor(Qt::white));
    if (state == CardNormal) {
        p.setPen(QPen(border, 1));
        // The half unit puts the one unit wide line onto a single row of pixels; on the whole
        // number it would be smeared over two.
        p.drawLine(QPointF(bar.left(), bar.top() + 0.5), QPointF(bar.right(), bar.top() + 0.5));
    }
    p.restore();
    p.setFont(sansFont(20, true));
    p.setPen(state == CardNormal ? ink : QColor(Qt::white));
    // The right margin of 46 keeps the caption clear of the arrow: text may run from 28 to 306,
    // and the arrow takes up 320 to 328.
    p.drawText(bar.adjusted(20, 0, -46, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
    // The arrow says: click to start.
    p.setPen(QPen(state == CardNormal ? accent : QColor(Qt::white), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tip(bar.right() - 24, bar.center().y());
    p.drawLine(tip + QPointF(-8, -9), tip);
    p.drawLine(tip + QPointF(-8, 9), tip);
    return image;
}

// Runs the illustration once per state, so it must paint the same thing each time. The pressed
// picture ends in _down here and for pills, but in _active for side buttons and tabs.
void saveCard(const QString &name, Illustration draw, const QString &caption)
{
    save(productCard(draw, caption, CardNormal), name + QStringLiteral(".png"));
    save(productCard(draw, caption, CardOver), name + QStringLiteral("_over.png"));
    save(productCard(draw, caption, CardDown), name + QStringLiteral("_down.png"));
}

// ---------------------------------------------------------------- buttons
enum PillKind { PillFilled, PillOutline };

QImage pill(const QString &text, PillKind kind, CardState state, int width)
{
    QImage image = transparentImage(width, 48);
    QPainter p(&image);
    antialias(p);
    // With a height of 40 the corner radius of 20 turns both ends into half circles; a new height
    // needs a new radius.
    const QRectF shape(3, 3, width - 6, 40);
    if (kind == PillFilled) {
        // Only the filled kind casts a shadow, a wider one on hover. The outline kind shows its
        // state by the tint of its fill alone.
        softShadow(p, shape, 20, state == CardOver ? 8 : 5);
        const QColor fill = state == CardOver ? accent.lighter(115) : state == CardDown ? accent.darker(125) : accent;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
    } else {
        p.setPen(QPen(accent, 2));
        p.setBrush(state == CardOver ? QColor(0xe3, 0xef, 0xf8) : state == CardDown ? QColor(0xc9, 0xdf, 0xef)
                                                                                    : QColor(Qt::white));
    }
    p.drawRoundedRect(shape, 20, 20);
    p.setFont(sansFont(16, true));
    p.setPen(kind == PillFilled ? QColor(Qt::white) : accent);
    // The angle mark is part of the text, so label and mark are centred together and the width has
    // to leave room for both.
    p.drawText(shape, Qt::AlignCenter, text + QStringLiteral("  \u203a"));
    return image;
}

// One width serves all three states, so their pictures have the same size. Longer labels pass a
// width of their own, as the text is not shrunk to fit.
void savePill(const QString &name, const QString &text, PillKind kind, int width = 230)
{
    save(pill(text, kind, CardNormal, width), name + QStringLiteral(".png"));
    save(pill(text, kind, CardOver, width), name + QStringLiteral("_over.png"));
    save(pill(text, kind, CardDown, width), name + QStringLiteral("_down.png"));
}

// ---------------------------------------------------------------- side buttons
enum SideIcon { IconCreate, IconPhotos, IconService };

// Draws around an area of about 60 x 44 that starts at the origin, so the caller moves the painter
// first. The state shows only in the two colours passed in.
void sideIcon(QPainter &p, SideIcon icon, const QColor &main, const QColor &second)
{
    p.save();
    p.setPen(QPen(main, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case IconCreate: {
        // An open book.
        QPainterPath book;
        book.moveTo(0, 4);
        book.cubicTo(10, -2, 22, -2, 30, 6);
        book.cubicTo(38, -2, 50, -2, 60, 4);
        book.lineTo(60, 40);
        book.cubicTo(50, 34, 38, 34, 30, 42);
        book.cubicTo(22, 34, 10, 34, 0, 40);
        book.closeSubpath();
        p.drawPath(book);
        p.drawLine(QPointF(30, 6), QPointF(30, 42));
        p.setPen(QPen(second, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 14), QPointF(22, 12));
        p.drawLine(QPointF(8, 22), QPointF(22, 20));
        p.drawLine(QPointF(38, 12), QPointF(52, 14));
        break;
    }
    case IconPhotos:
        p.drawRoundedRect(QRectF(12, 0, 48, 36), 4, 4);
        // The front picture is filled white to hide the lines of the one behind it.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0, 8, 48, 36), 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(second);
        p.drawEllipse(QPointF(36, 18), 4.5, 4.5);
        p.setBrush(main);
        p.drawPolygon(QPolygonF({{4, 40}, {18, 24}, {28, 34}, {34, 28}, {44, 40}}));
        break;
    case IconService:
        p.drawRoundedRect(QRectF(0, 6, 60, 38), 5, 5);
        p.drawLine(QPointF(4, 6), QPointF(8, 0));
        p.drawLine(QPointF(8, 0), QPointF(24, 0));
        p.drawLine(QPointF(24, 0), QPointF(28, 6));
        p.setPen(QPen(second, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 25), QPointF(42, 25));
        p.drawLine(QPointF(30, 14), QPointF(30, 36));
        break;
    }
    p.restore();
}

// 187 x 175; the page covers the rightmost ten pixels, so the selected button, drawn up to
// the edge, looks joined to its pages.
QImage sideButton(SideIcon icon, const QString &caption, CardState state)
{
    QImage image = transparentImage(187, 175);
    QPainter p(&image);
    antialias(p);
    const bool selected = state == CardDown;
    // The selected card reaches to x = 202 in a picture only 187 wide, so its right edge and right
    // corners are cut off and the white runs to the border. The other states end at 168 with all
    // four corners round.
    const QRectF card = selected ? QRectF(2, 4, 200, 166) : QRectF(2, 4, 166, 166);
    if (!selected)
        softShadow(p, card, 14, state == CardOver ? 10 : 6);
    // Three looks: no outline when selected, a thicker light accent line on hover, and a thin grey
    // one otherwise.
    p.setPen(selected ? Qt::NoPen : QPen(state == CardOver ? accentLight : border, state == CardOver ? 2 : 1));
    p.setBrush(selected || state == CardOver ? QColor(Qt::white) : QColor(0xf4, 0xf7, 0xf9));
    p.drawRoundedRect(card, 14, 14);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(2, 22, 6, 130), 3, 3);
    }
    const QColor main = state == CardNormal ? QColor(0x5a, 0x6b, 0x7b) : accent;
    p.save();
    // The icon is 60 wide, so its middle lies at x = 85. That is also the middle of the unselected
    // card and of the caption, and it stays there when the selected card grows to the right.
    p.translate(55, 40);
    sideIcon(p, icon, main, state == CardNormal ? QColor(0x9a, 0xa8, 0xb5) : orange);
    p.restore();
    p.setFont(sansFont(18, selected));
    p.setPen(state == CardNormal ? subInk : accent);
    p.drawText(QRectF(6, 104, 158, 48), Qt::AlignCenter | Qt::TextWordWrap, caption);
    return image;
}

void saveSide(const QString &name, SideIcon icon, const QString &caption)
{
    save(sideButton(icon, caption, CardNormal), name + QStringLiteral(".png"));
    save(sideButton(icon, caption, CardOver), name + QStringLiteral("_over.png"));
    save(sideButton(icon, caption, CardDown), name + QStringLiteral("_active.png"));
}

// ---------------------------------------------------------------- tabs
// 170 x 50; the strip below the tabs covers everything under y = 31 of the inactive ones.
QImage tab(const QString &caption, CardState state)
{
    QImage image = transparentImage(170, 50);
    QPainter p(&image);
    antialias(p);
    QPainterPath shape;
    shape.moveTo(0, 50);
    // The flanks swing from the bottom edge to the top over 16 units on each side; the right one
    // mirrors the left.
    shape.cubicTo(6, 50, 6, 2, 16, 2);
    shape.lineTo(154, 2);
    shape.cubicTo(164, 2, 164, 50, 170, 50);
    shape.closeSubpath();
    // The active tab has no outline; an accent line along its top marks it instead.
    const bool active = state == CardDown;
    p.setPen(active ? Qt::NoPen : QPen(QColor(0xbd, 0xc8, 0xd2), 1));
    p.setBrush(active ? QColor(Qt::white) : state == CardOver ? tabHover : tabFill);
    p.drawPath(shape);
    if (active) {
        p.setPen(QPen(accent, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 3.5), QPointF(152, 3.5));
    }
    p.setFont(sansFont(15, active));
    p.setPen(active ? accent : subInk);
    // The text area ends at y = 31, where the strip begins, so the caption is centred in the part
    // that stays visible.
    p.drawText(QRectF(14, 4, 142, 27), Qt::AlignCenter, caption);
    return image;
}

void saveTab(const QString &name, const QString &caption)
{
    save(tab(caption, CardNormal), name + QStringLiteral(".png"));
    save(tab(caption, CardOver), name + QStringLiteral("_over.png"));
    save(tab(caption, CardDown), name + QStringLiteral("_active.png"));
}

QImage topline()
{
    QImage image = transparentImage(814, 20);
    QPainter p(&image);
    antialias(p);
    QPainterPath strip;
    // The shape is 40 high in a picture of 20. The lower half with its round corners falls
    // outside, which leaves only the upper corners rounded.
    strip.addRoundedRect(QRectF(0, 0, 814, 40), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(strip);
    p.setPen(QPen(QColor(0xbd, 0xc8, 0xd2), 1));
    // Stops at 804, where the right corner of radius 10 begins to curve down.
    p.drawLine(QPointF(0, 0.5), QPointF(804, 0.5));
    return image;
}

// The pages' background: white fading into a light grey-blue, the lens of the logo faint
// in the corner, rounded bottom corners.
QImage pageBackground()
{
    QImage image = transparentImage(814, 586);
    QPainter p(&image);
    antialias(p);
    QPainterPath page;
    // The counterpart of topline, with the same width and corner radius: starting at -20 pushes
    // the upper corners out of the picture, and the lower edge lands exactly on 586.
    page.addRoundedRect(QRectF(0, -20, 814, 606), 10, 10);
    QLinearGradient fill(0, 0, 0, 586);
    fill.setColorAt(0, Qt::white);
    // A second white stop keeps the page plain white for the upper 55 percent, about 322 rows,
    // before the fade begins.
    fill.setColorAt(0.55, Qt::white);
    fill.setColorAt(1, QColor(0xe9, 0xef, 0xf4));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(page);
    // Keeps the lens inside the page's rounded corner.
    p.setClipPath(page);
    drawLens(p, {QPointF(722, 508), QPointF(758, 508), QPointF(740, 540)}, 34, 20);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to exist before the first picture, because drawing text with QPainter needs the
    // application's font system.
    QGuiApplication app(argc, argv);
    // Without a usable argument the program ends with 2 before it has written anything, which sets
    // this case apart from a failed save.
    if (!takeArgument(argc, argv, "genstartscreen <resources>", &s_root))
        return 2;

    saveSide(QStringLiteral("side_create"), IconCreate, QStringLiteral("Gestalten"));
    saveSide(QStringLiteral("side_photos"), IconPhotos, QStringLiteral("Fotos bestellen"));
    saveSide(QStringLiteral("side_service"), IconService, QStringLiteral("Projekte & Hilfe"));

    saveTab(QStringLiteral("tab_fotobuch"), QStringLiteral("Fotobuch"));
    saveTab(QStringLiteral("tab_kalender"), QStringLiteral("Kalender"));
    saveTab(QStringLiteral("tab_karten"), QStringLiteral("Karten"));
    saveTab(QStringLiteral("tab_geschenke"), QStringLiteral("Geschenke"));
    saveTab(QStringLiteral("tab_abzuege"), QStringLiteral("Fotoabzüge"));
    saveTab(QStringLiteral("tab_projekte"), QStringLiteral("Projekt öffnen"));
    saveTab(QStringLiteral("tab_hilfe"), QStringLiteral("Hilfe"));
    save(topline(), QStringLiteral("topline.png"));
    save(pageBackground(), QStringLiteral("page_bg.png"));

    saveCard(QStringLiteral("card_fotobuch"), photoBook, QStringLiteral("Fotobuch gestalten"));
    saveCard(QStringLiteral("card_kalender"), calendar, QStringLiteral("Kalender gestalten"));
    saveCard(QStringLiteral("card_karten"), cards, QStringLiteral("Karte gestalten"));
    saveCard(QStringLiteral("card_geschenke"), gifts, QStringLiteral("Geschenk gestalten"));
    saveCard(QStringLiteral("card_fotos"), prints, QStringLiteral("Fotos bestellen"));
    saveCard(QStringLiteral("card_projekt"), openProject, QStringLiteral("Projekt öffnen"));
    saveCard(QStringLiteral("card_hilfe"), help, QStringLiteral("Erste Schritte"));

    savePill(QStringLiteral("button_gestalten"), QStringLiteral("Jetzt gestalten"), PillFilled);
    savePill(QStringLiteral("button_bestellen"), QStringLiteral("Jetzt bestellen"), PillFilled);
    savePill(QStringLiteral("button_oeffnen"), QStringLiteral("Projekt öffnen"), PillFilled);
    savePill(QStringLiteral("button_mehr"), QStringLiteral("Mehr erfahren"), PillOutline);
    // This label and the two below get 260 instead of the default 230.
    savePill(QStringLiteral("button_erste_schritte"), QStringLiteral("Erste Schritte"), PillOutline, 260);
    savePill(QStringLiteral("button_tipps"), QStringLiteral("Tipps zum Gestalten"), PillOutline, 260);
    savePill(QStringLiteral("button_bestellung"), QStringLiteral("Bestellung und Versand"), PillOutline, 260);
    // Reached even if saves have failed, so a result of 1 can still leave some of the pictures
    // newly written.
    return s_ok ? 0 : 1;
}
