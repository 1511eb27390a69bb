/*
 * Gives the picture generators their shared steps: reading the argument, making a canvas, drawing
 * the mark and buttons, and writing the result. Everything written goes through savePicture, which
 * reports a failure on stderr and returns false, so callers only combine the results into an exit
 * status. The drawing helpers change the painter's pen, brush or font and do not restore them.
 */
#include "picturehelpers.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

bool takeArgument(int argc, char **argv, const char *usage, QString *argument)
{
    // argc counts the program name too, so 2 means one argument. On failure *argument is left as
    // it was.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return false;
    }
    *argument = QString::fromLocal8Bit(argv[1]);
    return true;
}

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    return image;
}

bool savePicture(const QImage &image, const QString &path, const char *format)
{
    // The result is not checked: if the folder is missing, the save below fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (image.save(path, format))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

bool saveResource(const QImage &image, const QString &root, const QString &name)
{
    return savePicture(image, root + QLatin1Char('/') + name);
}

QFont sansFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // Pixels rather than points keep the text size independent of the screen's resolution.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void drawLens(QPainter &painter, const std::array<QPointF, 3> &centres, qreal radius, int alpha)
{
    const QColor colors[3] = {accent, accentLight, orange};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QColor color = colors[i];
        color.setAlpha(alpha);
        painter.setBrush(color);
        painter.drawEllipse(centres[i], radius, radius);
    }
}

QImage roundButton(const QColor &fill, const Pictogram &draw)
{
    QImage image = transparentImage(32, 32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    // The pictogram starts with no pen and the button's own colour as brush, so it has to choose
    // its white itself.
    draw(painter, fill);
    return image;
}

void buttonSign(QPainter &painter, const QString &sign, int pixelSize)
{
    painter.setFont(sansFont(pixelSize, true));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, sign);
}

bool saveRoundButtons(const QString &root, const QString &base, const Pictogram &draw)
{
    bool ok = saveResource(roundButton(accent, draw), root, base + QStringLiteral("normal.png"));
    // Saving comes before "&& ok", so one failure does not stop the other states from being
    // written.
    ok = saveResource(roundButton(accent.darker(130), draw), root, base + QStringLiteral("down.png")) && ok;
    return saveResource(roundButton(accent.lighter(125), draw), root, base + QStringLiteral("over.png")) && ok;
}
