// Draws the icon of list items whose picture cannot be shown, the picture shown while a
// photo is still being read, the one shown while its file does not answer and the one shown
// while it waits for its share, whose places files that do not answer take, into a resource
// directory:
//   genitemicons <resources>
// The pictures are ours, painted here; run generate.sh after changing them.
#include "picturehelpers.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {

// A small landscape: pale sky, the sun in orange and two hills.
void drawLandscape(QPainter &painter, const QRectF &frame)
{
    QLinearGradient sky(frame.topLeft(), frame.bottomLeft());
    sky.setColorAt(0, QColor(0xcf, 0xe3, 0xf2));
    sky.setColorAt(1, QColor(0xf4, 0xf8, 0xfb));
    painter.fillRect(frame, sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(orange);
    painter.drawEllipse(QPointF(frame.left() + 24, frame.top() + 20), 9, 9);
    QPainterPath hills;
    hills.moveTo(frame.bottomLeft());
    hills.lineTo(frame.left(), frame.bottom() - 22);
    hills.quadTo(frame.left() + 30, frame.bottom() - 46, frame.left() + 52, frame.bottom() - 26);
    hills.quadTo(frame.left() + 70, frame.bottom() - 40, frame.right(), frame.bottom() - 18);
    hills.lineTo(frame.bottomRight());
    hills.closeSubpath();
    painter.setBrush(accentLight);
    painter.drawPath(hills);
}

// A photo torn in two, its halves drifting apart, and a red sign in the corner: the
// picture cannot be shown. JPEG has no transparency, so the ground is white.
QImage brokenImage()
{
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF photo(14, 22, 88, 70);
    QPainterPath tear;
    tear.moveTo(photo.left() + 50, photo.top() - 1);
    tear.lineTo(photo.left() + 42, photo.top() + 18);
    tear.lineTo(photo.left() + 52, photo.top() + 32);
    tear.lineTo(photo.left() + 40, photo.top() + 50);
    tear.lineTo(photo.left() + 48, photo.bottom() + 1);
    QPainterPath left = tear;
    left.lineTo(photo.left() - 1, photo.bottom() + 1);
    left.lineTo(photo.left() - 1, photo.top() - 1);
    left.closeSubpath();
    QPainterPath right = tear;
    right.lineTo(photo.right() + 1, photo.bottom() + 1);
    right.lineTo(photo.right() + 1, photo.top() - 1);
    right.closeSubpath();

    const QPointF drift[2] = {QPointF(-3, 2), QPointF(3, -2)};
    const QPainterPath halves[2] = {left, right};
    for (int i = 0; i < 2; ++i) {
        painter.save();
        painter.translate(drift[i]);
        painter.setClipPath(halves[i]);
        drawLandscape(painter, photo);
        painter.setPen(QPen(subInk, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(photo);
        painter.restore();
    }

    const QPointF sign(96, 94);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc8, 0x32, 0x2d));
    painter.drawEllipse(sign, 13, 13);
    painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(sign + QPointF(-5, -5), sign + QPointF(5, 5));
    painter.drawLine(sign + QPointF(-5, 5), sign + QPointF(5, -5));
    return image;
}

// The pale ground of the pictures that stand for a photo's own, framed.
void standInGround(QPainter &painter, QImage &image)
{
    image = QImage(400, 300, QImage::Format_RGB32);
    image.fill(QColor(0xee, 0xf1, 0xf4));
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xd5, 0xdb, 0xe1), 2));
    painter.drawRect(QRectF(1, 1, 398, 298));
    painter.setPen(Qt::NoPen);
}

// A ring of ten dots round the centre, each of the colour the function gives its number.
void drawRing(QPainter &painter, const QPointF &centre, const std::function<QColor(int dot, int dots)> &colour)
{
    constexpr int dots = 10;
    for (int i = 0; i < dots; ++i) {
        const qreal angle = 2 * M_PI * i / dots;
        painter.setBrush(colour(i, dots));
        painter.drawEllipse(centre + QPointF(std::sin(angle), -std::cos(angle)) * 34, 7, 7);
    }
}

// A pale picture with a ring of dots fading round, as a busy indicator: the photo is still
// being read. Views scale it to whatever size they show.
QImage notReadyImage()
{
    QImage image;
    QPainter painter;
    standInGround(painter, image);
    drawRing(painter, QPointF(200, 150), [](int i, int dots) {
        QColor colour = accentLight;
        colour.setAlpha(60 + 195 * i / (dots - 1));
        return colour;
    });
    painter.end();
    return image;
}

// The same ring stopped, in grey, round a sign drawn at its centre, over the words: the photo's
// picture does not come for now.
QImage stoppedImage(const QString &words, int fontSize, const std::function<void(QPainter &, const QPointF &)> &sign)
{
    QImage image;
    QPainter painter;
    standInGround(painter, image);
    const QPointF centre(200, 112);
    drawRing(painter, centre, [](int, int) { return QColor(0xb2, 0xbc, 0xc6); });
    sign(painter, centre);
    painter.setPen(subInk);
    painter.setFont(sansFont(fontSize, true));
    painter.drawText(QRectF(0, 180, 400, 80), Qt::AlignCenter, words);
    painter.end();
    return image;
}

// An orange exclamation mark: the photo's file does not answer (a share).
QImage noAnswerImage()
{
    return stoppedImage(QStringLiteral("Keine Antwort"), 46, [](QPainter &painter, const QPointF &centre) {
        painter.setBrush(orange.darker(115));
        painter.drawRoundedRect(QRectF(centre.x() - 6, centre.y() - 26, 12, 32), 5, 5);
        painter.drawEllipse(centre + QPointF(0, 18), 7, 7);
    });
}

// An hourglass in the accent's colour: the photo waits for its share, whose other files do not
// answer; its own was not asked yet.
QImage shareWaitsImage()
{
    return stoppedImage(QStringLiteral("Wartet auf Freigabe"), 38, [](QPainter &painter, const QPointF &centre) {
        QPainterPath glass;
        glass.moveTo(centre + QPointF(-14, -22));
        glass.lineTo(centre + QPointF(14, -22));
        glass.lineTo(centre + QPointF(2, 0));
        glass.lineTo(centre + QPointF(14, 22));
        glass.lineTo(centre + QPointF(-14, 22));
        glass.lineTo(centre + QPointF(-2, 0));
        glass.closeSubpath();
        painter.setBrush(accentLight);
        painter.drawPath(glass);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QString root;
    if (!takeArgument(argc, argv, "genitemicons <resources>", &root))
        return 2;
    const bool broken = saveResource(brokenImage(), root, QStringLiteral("icons/brokenimage.jpg"));
    const bool notReady = saveResource(notReadyImage(), root, QStringLiteral("icons/photofun/midres_not_ready.png"));
    const bool noAnswer = saveResource(noAnswerImage(), root, QStringLiteral("icons/photofun/midres_no_answer.png"));
    const bool shareWaits =
        saveResource(shareWaitsImage(), root, QStringLiteral("icons/photofun/midres_share_waits.png"));
    return broken && notReady && noAnswer && shareWaits ? 0 : 1;
}
