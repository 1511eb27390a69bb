// Draws the program's icon for the desktop's icon theme:
//   genappicon <folder>
// writes lumo.svg and lumo-<size>.png for the sizes the hicolor theme lists. The mark is the
// program's three circles on a light tile; the SVG and the pictures come from the same numbers
// here, so they cannot drift apart. Run generate.sh after changing it.
#include "picturehelpers.h"

#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>

#include <array>
#include <cstdio>

namespace {

// In a box of 256 units.
constexpr qreal kBox = 256;
const QRectF kTile(16, 16, 224, 224);
constexpr qreal kTileRadius = 48;
constexpr qreal kTileBorder = 4;
const QColor kTileTop(0xff, 0xff, 0xff);
const QColor kTileMiddle(0xf1, 0xf5, 0xf9);
const QColor kTileBottom(0xd9, 0xe6, 0xf1);
const QColor kTileEdge(0xb8, 0xc8, 0xd6);
// The circles of the mark as the head bar's logo draws them, four times as large.
const std::array<QPointF, 3> kCentres{QPointF(100, 102), QPointF(156, 102), QPointF(128, 154)};
constexpr qreal kRadius = 48;
constexpr int kAlpha = 195;

QImage icon(int size)
{
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kBox, size / kBox);
    QLinearGradient light(kTile.topLeft(), kTile.bottomRight());
    light.setColorAt(0, kTileTop);
    light.setColorAt(0.55, kTileMiddle);
    light.setColorAt(1, kTileBottom);
    painter.setPen(QPen(kTileEdge, kTileBorder));
    painter.setBrush(light);
    painter.drawRoundedRect(kTile, kTileRadius, kTileRadius);
    drawLens(painter, kCentres, kRadius, kAlpha);
    return image;
}

QString svgNumber(qreal value)
{
    return QString::number(value, 'g', 6);
}

QString svg()
{
    const QColor colors[3] = {accent, accentLight, orange};
    QString text = QStringLiteral(
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
                       "  <defs>\n"
                       "    <linearGradient id=\"tile\" gradientUnits=\"userSpaceOnUse\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\">\n"
                       "      <stop offset=\"0\" stop-color=\"%5\"/>\n"
                       "      <stop offset=\"0.55\" stop-color=\"%6\"/>\n"
                       "      <stop offset=\"1\" stop-color=\"%7\"/>\n"
                       "    </linearGradient>\n"
                       "  </defs>\n")
                       .arg(svgNumber(kTile.left()), svgNumber(kTile.top()), svgNumber(kTile.right()),
                            svgNumber(kTile.bottom()), kTileTop.name(), kTileMiddle.name(), kTileBottom.name());
    text += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"url(#tile)\" "
                           "stroke=\"%6\" stroke-width=\"%7\"/>\n")
                .arg(svgNumber(kTile.left()), svgNumber(kTile.top()), svgNumber(kTile.width()),
                     svgNumber(kTile.height()), svgNumber(kTileRadius), kTileEdge.name(), svgNumber(kTileBorder));
    for (int i = 0; i < 3; ++i) {
        text += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\" fill-opacity=\"%5\"/>\n")
                    .arg(svgNumber(kCentres[i].x()), svgNumber(kCentres[i].y()), svgNumber(kRadius), colors[i].name(),
                         svgNumber(kAlpha / 255.0));
    }
    return text + QStringLiteral("</svg>\n");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QString folder;
    if (!takeArgument(argc, argv, "genappicon <folder>", &folder))
        return 2;
    bool ok = true;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        ok = savePicture(icon(size), folder + QStringLiteral("/lumo-%1.png").arg(size), "PNG") && ok;
    QFile file(folder + QStringLiteral("/lumo.svg"));
    const QByteArray text = svg().toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        ok = false;
    }
    return ok ? 0 : 1;
}
