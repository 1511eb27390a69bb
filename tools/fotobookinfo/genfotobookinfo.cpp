// Draws the pictures of the photo-book price page into its folder:
//   genfotobookinfo <resources>/help/fotobookinfo
// One picture per binding (the book seen from its back, 90 pixels wide), a preview of each
// kind of book, the XL book and the pile of the quantity discount. The names are those
// the page refers to, upper-case suffixes included; run generate.sh after changing them.
#include "picturehelpers.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPath>

namespace {

// The binding decides the colour, the shape of the cover and the number of sheets in the pictures
// below.
enum class Binding { Linen, Hardcover, Softcover, Booklet };

QColor coverColour(Binding binding)
{
    // Having no default lets compilers warn when a new binding is missing here. The return after
    // the switch serves only values outside the enumeration.
    switch (binding) {
    case Binding::Linen: return QColor(0x8a, 0x7b, 0x63);
    case Binding::Hardcover: return accent;
    case Binding::Softcover: return accentLight;
    case Binding::Booklet: return orange;
    }
    return accent;
}

// The pages of an open book, seen from above.
void drawPages(QPainter &p, const QRectF &area, int sheets)
{
    p.setPen(QPen(QColor(0xc8, 0xcf, 0xd6), 1));
    // Goes from the highest sheet to the lowest, so each one covers the last but for a 1.5-pixel
    // edge at the top. A count of 4 draws five layers, lifted by 6, 4.5, 3, 1.5 and 0; the last is
    // pure white.
    for (int i = sheets; i >= 0; --i) {
        const qreal lift = i * 1.5;
        p.setBrush(i == 0 ? QColor(Qt::white) : QColor(0xf4, 0xf6, 0xf8));
        QPainterPath left;
        left.moveTo(area.center().x(), area.bottom() - lift);
        // The lower edge sags slightly beside the spine and ends 6 pixels higher at the outer
        // side, which makes the page look curved.
        left.quadTo(area.left() + area.width() / 4, area.bottom() - lift + 4, area.left(), area.bottom() - lift - 6);
        left.lineTo(area.left(), area.top() - lift);
        left.quadTo(area.left() + area.width() / 4, area.top() - lift + 8, area.center().x(), area.top() - lift + 4);
        left.closeSubpath();
        p.drawPath(left);
        // Mirrors the left page at the spine by mapping x to 2 * centre - x: with the centre at
        // 45, the outer edge at 8 goes to 82.
        p.drawPath(QTransform().translate(2 * area.center().x(), 0).scale(-1, 1).map(left));
    }
}

// The binding, as the page shows it beside the book: an open book with its cover below.
QImage bindingPicture(Binding binding)
{
    QImage image = transparentImage(90, 62);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves 8 pixels on either side for the cover and 14 above, of which the lifted sheets use up
    // to 6.
    const QRectF area(8, 14, 74, 38);
    const QColor cover = coverColour(binding);
    p.setPen(Qt::NoPen);
    p.setBrush(cover.darker(binding == Binding::Booklet ? 105 : 120));
    // The cover is drawn first, so only what sticks out past the pages shows: 5 pixels at the
    // sides and 8 below for the stiff bindings, 1 and 3 for the others.
    if (binding == Binding::Hardcover || binding == Binding::Linen)
        p.drawRoundedRect(area.adjusted(-5, 6, 5, 8), 3, 3);
    else
        p.drawRect(area.adjusted(-1, 6, 1, 3));
    drawPages(p, area, binding == Binding::Booklet ? 1 : 4);
    p.setPen(QPen(cover.darker(140), binding == Binding::Booklet ? 1.5 : 2.5));
    if (binding == Binding::Booklet) {
        // The staples of a booklet.
        p.drawLine(QPointF(45, 24), QPointF(45, 30));
        p.drawLine(QPointF(45, 38), QPointF(45, 44));
    } else {
        // x 45 is the middle of the page area, where the two pages meet. Moving the area means
        // moving this line and the staples too.
        p.drawLine(QPointF(45, 12), QPointF(45, 50));
    }
    if (binding == Binding::Linen) {
        // The weave of the linen.
        p.setPen(QPen(QColor(255, 255, 255, 60), 0.6));
        // The strokes from y 53 to 59 stay on the strip of cover below the pages, which ends at y
        // 60. They run from x 4 to 84, inside the cover's 3 to 87.
        for (qreal x = 4; x < 86; x += 2.5)
            p.drawLine(QPointF(x, 53), QPointF(x, 59));
    }
    return image;
}

// The front of a book of the binding with a photo on it.
QImage previewPicture(Binding binding)
{
    // Thin books get sharper corners and a spine strip 3 instead of 6 pixels wide.
    const bool thin = binding == Binding::Booklet || binding == Binding::Softcover;
    QImage image = transparentImage(64, 62);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cover = coverColour(binding);
    const QRectF front(10, 4, 46, 54);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // The shadow, 3 pixels down and to the right, ends at x 59 and y 61 and so just fits the 64 by
    // 62 picture.
    p.drawRoundedRect(front.translated(3, 3), 2, 2);
    p.setBrush(cover);
    p.drawRoundedRect(front, thin ? 1 : 3, thin ? 1 : 3);
    p.setBrush(cover.darker(125));
    p.drawRect(QRectF(front.left(), front.top(), thin ? 3 : 6, front.height()));
    QLinearGradient sky(0, 12, 0, 40);
    sky.setColorAt(0, QColor(0xbf, 0xe3, 0xf5));
    sky.setColorAt(1, Qt::white);
    // Comes to x 22, y 12, 28 by 24 pixels. xlBook() cuts out exactly this rectangle, so a change
    // here must be repeated there.
    const QRectF photo(front.left() + 12, front.top() + 8, 28, 24);
    p.setBrush(sky);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawRect(photo);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x9a, 0x4b));
    // Two hilltops at y 24 and y 26 with a dip to y 30 between them, closed along the photo's
    // lower edge.
    p.drawPolygon(QPolygonF({photo.bottomLeft(), QPointF(photo.left() + 10, photo.top() + 12),
                             QPointF(photo.left() + 17, photo.top() + 18), QPointF(photo.left() + 22, photo.top() + 14),
                             photo.bottomRight()}));
    p.setBrush(orange);
    p.drawEllipse(QPointF(photo.right() - 6, photo.top() + 6), 3, 3);
    p.setPen(QPen(QColor(255, 255, 255, 170), 1.5));
    // A pale line below the photo, as wide as it, stands for the title.
    p.drawLine(QPointF(photo.left(), front.bottom() - 12), QPointF(photo.right(), front.bottom() - 12));
    return image;
}

// The large square book with its cover photo and the letters XL.
QImage xlBook()
{
    QImage image = transparentImage(180, 150);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF front(22, 6, 134, 134);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawRoundedRect(front.translated(5, 5), 4, 4);
    p.setBrush(ink);
    p.drawRoundedRect(front, 4, 4);
    p.setBrush(ink.lighter(140));
    p.drawRect(QRectF(front.left(), front.top(), 12, front.height()));
    // Reuses the small photo by cutting it out of the preview; the numbers are the photo rectangle
    // set there.
    const QImage photo = previewPicture(Binding::Hardcover).copy(22, 12, 28, 24);
    // 28 by 24 becomes 90 by 77, about 3.21 times in both directions, so ignoring the aspect ratio
    // distorts next to nothing. The target has the size of the scaled picture, so drawing does not
    // scale again.
    p.drawImage(QRectF(front.left() + 30, front.top() + 18, 90, 77), photo.scaled(90, 77, Qt::IgnoreAspectRatio,
                                                                                   Qt::SmoothTransformation));
    p.setPen(Qt::white);
    p.setFont(sansFont(22, true));
    // The box starts after the 12-pixel spine strip, which centres the letters on the rest of the
    // cover. Its top at y 102 is just below the photo, which ends at 101.
    p.drawText(QRectF(front.left() + 12, front.bottom() - 38, front.width() - 12, 30), Qt::AlignCenter,
               QStringLiteral("XL"));
    return image;
}

// A pile of books: the more the cheaper each.
QImage quantityPile()
{
    QImage image = transparentImage(90, 70);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // One colour for each book; the loop's bound has to match their number.
    const QColor colours[] = {accent, orange, accentLight, accent.darker(120), orange.darker(115)};
    for (int i = 0; i < 5; ++i) {
        // Builds the pile upwards from y 54 to y 14. Steps of 10 with books 9 high leave a
        // one-pixel gap, and odd books sit 6 pixels further right.
        const QRectF book(14 + (i % 2) * 6, 54 - i * 10, 60, 9);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        p.drawRoundedRect(book, 2, 2);
        p.setBrush(Qt::white);
        // The white end of the pages: 6 by 5 pixels, set 2 in from the right, upper and lower
        // edges.
        p.drawRect(book.adjusted(book.width() - 8, 2, -2, -2));
    }
    p.setPen(Qt::white);
    p.setBrush(orange);
    // Drawn after the pile because it covers the right ends of the upper books. The circle fills
    // the square from (63, 3) to (89, 29), the same one that centres the sign.
    p.drawEllipse(QPointF(76, 16), 13, 13);
    p.setFont(sansFont(14, true));
    p.drawText(QRectF(63, 3, 26, 26), Qt::AlignCenter, QStringLiteral("%"));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QString folder;
    // The argument is the page's own folder here, not the resource directory, so the names below
    // carry no path.
    if (!takeArgument(argc, argv, "genfotobookinfo <resources>/help/fotobookinfo", &folder))
        return 2;
    const struct {
        Binding binding;
        const char *bindingFile;
        const char *previewFile;
    } parts[] = {
        {Binding::Linen, "bind_auf_leinenc_sm.PNG", "fb_vorschau_leinenc.png"},
        {Binding::Hardcover, "bind_auf_hardc_sm.PNG", "fb_vorschau_hardc.png"},
        {Binding::Softcover, "bind_auf_softc_sm.PNG", "fb_vorschau_softc.png"},
        {Binding::Booklet, "bind_auf_heftc_sm.PNG", "fb_vorschau_heft.png"},
    };
    bool ok = true;
    for (const auto &part : parts) {
        // Each save is evaluated before "&& ok", so one that fails does not keep the remaining
        // pictures from being written.
        ok = savePicture(bindingPicture(part.binding), folder + QLatin1Char('/') + QLatin1String(part.bindingFile), "PNG")
            && ok;
        ok = saveResource(previewPicture(part.binding), folder, QLatin1String(part.previewFile)) && ok;
    }
    ok = saveResource(xlBook(), folder, QStringLiteral("xlbuch.png")) && ok;
    ok = saveResource(quantityPile(), folder, QStringLiteral("menge_icon.png")) && ok;
    return ok ? 0 : 1;
}
