// Draws the pictures of the automatic photo book into a resource directory:
//   genautobook <resources>
// the plain page and cover colours the batch book names, the header of its dialog and the
// number badges and sketches of the dialog's help tab. All of it is ours, painted here; run
// generate.sh after changing it.
#include "picturehelpers.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPath>

namespace {

// All backgrounds share this size, about 1.415 to 1. Scaled to the thumbnail width of 150 they
// become 106 high.
constexpr int autoBookPageWidth = 600;
constexpr int autoBookPageHeight = 424;
constexpr int autoBookThumbnailWidth = 150;

const QColor autoBookPaper(0xf7, 0xe7, 0xc1);

// A new QImage holds undefined pixels, so the fill is what makes it usable. RGB32 has no
// transparency, which suits a page background.
QImage plainColour(const QColor &colour)
{
    QImage image(autoBookPageWidth, autoBookPageHeight, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Writes the same file name twice, full size among the templates and scaled down among the
// thumbnails. If the first write fails, the second isn't tried and the result is false.
bool saveBackground(const QString &root, const QString &name, const QImage &picture)
{
    return saveResource(picture, root, QStringLiteral("photofun/templates/") + name)
        && saveResource(picture.scaledToWidth(autoBookThumbnailWidth, Qt::SmoothTransformation), root,
                        QStringLiteral("photofun/thumbnails/") + name);
}

// A small photo: sky, sun and a hill, in a white border.
void drawPhoto(QPainter &painter, const QRectF &frame, const QColor &sky, const QColor &hill)
{
    // Pen and brush change several times below; saving the painter's state lets callers go on with
    // their own settings.
    painter.save();
    painter.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(frame);
    // The 3 units left free on each side are the white border. Sky, sun and hill are placed inside
    // it and painted from back to front, so the hill covers whatever reaches below its edge.
    const QRectF inner = frame.adjusted(3, 3, -3, -3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sky);
    painter.drawRect(inner);
    painter.setBrush(orange);
    // Both radii come from the height, which keeps the sun round in a frame of any shape. A frame
    // of 32 by 40 has an inner area of 26 by 34, so the sun sits 6.5 from its right edge and 10.2
    // below its top, with a radius of about 4.1.
    painter.drawEllipse(QPointF(inner.right() - inner.width() * 0.25, inner.top() + inner.height() * 0.3),
                        inner.height() * 0.12, inner.height() * 0.12);
    QPainterPath ground;
    ground.moveTo(inner.bottomLeft());
    // The hill's edge runs from the lower left corner to the right side at 70 % of the height. The
    // first point just pulls the curve upwards and isn't touched by it.
    ground.quadTo(QPointF(inner.left() + inner.width() * 0.4, inner.top() + inner.height() * 0.35),
                  QPointF(inner.right(), inner.top() + inner.height() * 0.7));
    ground.lineTo(inner.bottomRight());
    ground.closeSubpath();
    painter.setBrush(hill);
    painter.drawPath(ground);
    painter.restore();
}

// An open photo book with two pages of photos.
void drawBook(QPainter &painter, const QRectF &area)
{
    painter.save();
    // The two pages are halves of the area that meet at its centre, so their borders fall together
    // there and form the spine.
    const QRectF left(area.left(), area.top(), area.width() / 2, area.height());
    const QRectF right(area.center().x(), area.top(), area.width() / 2, area.height());
    painter.setPen(QPen(ink, 2));
    painter.setBrush(Qt::white);
    painter.drawRect(left);
    painter.drawRect(right);
    // One margin, taken from the height, serves for all distances within the book, so the drawing
    // scales from the small header to the larger sketch.
    const qreal m = area.height() * 0.1;
    drawPhoto(painter, left.adjusted(m, m, -m, -m), accentLight, QColor(0x5f, 0x9e, 0x4a));
    // Each of the two photos gives up 1.5 margins of its half: one towards the page edge and half
    // of one towards the middle, which makes the gap between them a full margin. With an area 68
    // high the margin is 6.8 and each photo is 34 - 10.2 = 23.8 high.
    const QRectF half1(right.left() + m, right.top() + m, right.width() - 2 * m, right.height() / 2 - 1.5 * m);
    const QRectF half2(right.left() + m, right.center().y() + m / 2, right.width() - 2 * m,
                       right.height() / 2 - 1.5 * m);
    drawPhoto(painter, half1, QColor(0x9c, 0xc8, 0xe6), QColor(0x3e, 0x7a, 0x3a));
    drawPhoto(painter, half2, QColor(0xf2, 0xc9, 0x8a), QColor(0x8a, 0x5a, 0x2e));
    painter.restore();
}

QImage header()
{
    QImage image = transparentImage(260, 64);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The book ends at x = 100, and both lines of text begin at 110 to keep clear of it.
    drawBook(painter, QRectF(8, 10, 92, 46));
    painter.setPen(ink);
    painter.setFont(sansFont(20, true));
    painter.drawText(QRectF(110, 6, 150, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Fotobuch"));
    painter.setPen(accent);
    painter.setFont(sansFont(15, false));
    painter.drawText(QRectF(110, 32, 150, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Assistent"));
    return image;
}

QImage numberBadge(int number)
{
    QImage image = transparentImage(40, 40);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xb8, 0x6b, 0x0c), 2));
    painter.setBrush(orange);
    // The outline is 2 wide and centred on the circle's edge, so it reaches from 1 to 39 and isn't
    // cut off by the picture's border.
    painter.drawEllipse(QRectF(2, 2, 36, 36));
    painter.setPen(Qt::white);
    painter.setFont(sansFont(24, true));
    // The text box is the whole picture, whose centre is also the centre of the circle.
    painter.drawText(QRectF(0, 0, 40, 40), Qt::AlignCenter, QString::number(number));
    return image;
}

// The shaft may run in any direction, but the head is fixed and points to the right, so the arrow
// suits level lines drawn from left to right. The tip lies 4 beyond the end point, and the head is
// painted last to cover the round end of the shaft.
void drawArrow(QPainter &painter, const QPointF &from, const QPointF &to)
{
    painter.save();
    painter.setPen(QPen(accent, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
    QPainterPath head;
    head.moveTo(to + QPointF(4, 0));
    head.lineTo(to + QPointF(-10, -9));
    head.lineTo(to + QPointF(-10, 9));
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawPath(head);
    painter.restore();
}

// A folder tree on the left, its pictures dropped into the list on the right.
QImage stepPictures()
{
    QImage image = transparentImage(260, 140);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(subInk, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(4, 10, 80, 120));
    painter.setFont(sansFont(11, false));
    // Five rows, 21 apart from y = 22 to 106, are indented by 0, 8, 16, 0 and 8 to suggest nested
    // folders. The third is orange as the chosen one, and the arrow starts near its height.
    for (int row = 0; row < 5; ++row) {
        const qreal y = 22 + row * 21;
        const qreal x = 12 + (row % 3) * 8;
        painter.setPen(Qt::NoPen);
        painter.setBrush(row == 2 ? orange : QColor(0xe8, 0xc0, 0x5a));
        painter.drawRoundedRect(QRectF(x, y, 16, 11), 2, 2);
        painter.setPen(ink);
        // The line stands for the folder's name. It starts after the indented symbol but ends at x
        // = 78 in all rows, inside the frame.
        painter.drawLine(QPointF(x + 20, y + 6), QPointF(78, y + 6));
    }
    drawArrow(painter, QPointF(92, 66), QPointF(128, 66));
    painter.setPen(QPen(subInk, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(138, 10, 118, 120));
    const QColor skies[] = {accentLight, QColor(0x9c, 0xc8, 0xe6), QColor(0xf2, 0xc9, 0x8a)};
    // The remainder of i gives the column and the quotient the row. The last photo, i = 5, starts
    // at 218, 72 and ends at 250, 112, within the list's frame.
    for (int i = 0; i < 6; ++i) {
        const QRectF frame(146 + (i % 3) * 36, 22 + (i / 3) * 50, 32, 40);
        drawPhoto(painter, frame, skies[i % 3], QColor(0x5f, 0x9e, 0x4a));
    }
    return image;
}

// The binding buttons, the slider of pictures a page and the page count.
QImage stepSettings()
{
    QImage image = transparentImage(260, 140);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(sansFont(12, false));
    // The bindings the dialog offers for the shipped photo book, in its order, the book's own
    // one chosen.
    const char *bindings[] = {"Leinencover", "Hardcover"};
    for (int i = 0; i < 2; ++i) {
        const QPointF centre(16 + i * 116, 22);
        painter.setPen(QPen(ink, 1.5));
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre, 7, 7);
        if (i == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawEllipse(centre, 3.5, 3.5);
        }
        painter.setPen(ink);
        painter.drawText(QRectF(centre.x() + 11, 12, 100, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromLatin1(bindings[i]));
    }
    // The round caps let the groove reach slightly past its end points.
    painter.setPen(QPen(subInk, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 70), QPointF(200, 70));
    // Five marks 46 apart, the last at 16 + 4 * 46 = 200, where the groove ends. Moving either end
    // means changing this distance as well.
    for (int tick = 0; tick <= 4; ++tick)
        painter.drawLine(QPointF(16 + tick * 46, 80), QPointF(16 + tick * 46, 86));
    painter.setPen(QPen(ink, 1));
    painter.setBrush(accent);
    // Reaches down to y = 80, where the marks begin, and stands with its centre at 106, almost
    // over the middle mark at 108.
    painter.drawRoundedRect(QRectF(100, 60, 12, 20), 3, 3);
    painter.setPen(ink);
    // Large enough that the decimal comma still reads as one once the picture is shrunk.
    painter.setFont(sansFont(17, true));
    painter.drawText(QRectF(208, 56, 52, 28), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("(3,0)"));
    // Back to the smaller font, since the large one was meant for the slider's number alone.
    painter.setFont(sansFont(12, false));
    painter.setPen(QPen(subInk, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(16, 104, 64, 24));
    painter.setPen(ink);
    painter.drawText(QRectF(22, 104, 40, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("26"));
    painter.drawText(QRectF(88, 104, 150, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Seiten"));
    return image;
}

// Theme content pages dragged into the chosen list.
QImage stepContent()
{
    QImage image = transparentImage(260, 140);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Three pages, each 36 high and 42 apart, fill the height from 10 to 130, with a photo on the
    // left and two lines of unequal length as text on the right.
    for (int i = 0; i < 3; ++i) {
        const QRectF page(8, 10 + i * 42, 72, 36);
        painter.setPen(QPen(subInk, 1));
        painter.setBrush(autoBookPaper);
        painter.drawRect(page);
        drawPhoto(painter, QRectF(page.left() + 4, page.top() + 4, 30, 28), accentLight, QColor(0x5f, 0x9e, 0x4a));
        painter.setPen(QPen(ink, 2));
        painter.drawLine(QPointF(page.left() + 40, page.top() + 12), QPointF(page.right() - 6, page.top() + 12));
        painter.drawLine(QPointF(page.left() + 40, page.top() + 22), QPointF(page.right() - 10, page.top() + 22));
    }
    drawArrow(painter, QPointF(92, 70), QPointF(128, 70));
    drawBook(painter, QRectF(138, 36, 116, 68));
    return image;
}

} // namespace

// Returns 2 when the folder argument is missing, 1 when a picture could not be saved and 0 when
// all were written.
int main(int argc, char **argv)
{
    // Fonts need a running QGuiApplication, so it has to exist before any picture with text is
    // drawn.
    QGuiApplication app(argc, argv);
    QString root;
    if (!takeArgument(argc, argv, "genautobook <resources>", &root))
        return 2;
    bool ok = saveBackground(root, QStringLiteral("schwarz-212.png"), plainColour(QColor(0x14, 0x14, 0x14)));
    // The call stands before "&& ok" on purpose: the other way round, one failure would skip all
    // the pictures after it. As written the rest are still saved and the failure is kept for the
    // exit code.
    ok = saveBackground(root, QStringLiteral("grau-574.png"), plainColour(QColor(0x8c, 0x8c, 0x8c))) && ok;
    ok = saveBackground(root, QStringLiteral("clamp-ff0000.png"), plainColour(QColor(0x9e, 0x1b, 0x1b))) && ok;
    ok = saveBackground(root, QStringLiteral("clamp-0000ff.png"), plainColour(QColor(0x1b, 0x33, 0x8a))) && ok;
    ok = saveResource(header(), root, QStringLiteral("icons/wizard/wizard_header.png")) && ok;
    for (int number = 1; number <= 4; ++number)
        ok = saveResource(numberBadge(number), root, QStringLiteral("wizard/%1.png").arg(number)) && ok;
    // Drawn large, kept small: four steps share the help tab's height.
    const auto small = [](const QImage &sketch) { return sketch.scaledToHeight(84, Qt::SmoothTransformation); };
    // The sketches are 260 by 140, so a height of 84 shrinks them to 60 %, about 156 wide.
    ok = saveResource(small(stepPictures()), root, QStringLiteral("wizard/step_1_grafik.png")) && ok;
    ok = saveResource(small(stepSettings()), root, QStringLiteral("wizard/step_2_grafik.png")) && ok;
    ok = saveResource(small(stepContent()), root, QStringLiteral("wizard/step_content.png")) && ok;
    return ok ? 0 : 1;
}
