// Draws the pictures of the dialog header and the step list into a resource directory:
//   genwidgeticons <resources>
// The pictures are ours, painted here; run generate.sh after changing them.
#include "picturehelpers.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPath>

namespace {

// A light band fading into the dialog's background, closed by a thin accent line.
QImage topbarGradient()
{
    QImage image = transparentImage(1, 70);
    QPainter painter(&image);
    QLinearGradient band(0, 0, 0, 67);
    band.setColorAt(0, QColor(0xdc, 0xe9, 0xf4));
    band.setColorAt(1, QColor(0xdc, 0xe9, 0xf4, 0));
    painter.fillRect(0, 0, 1, 67, band);
    painter.fillRect(0, 67, 1, 3, accent);
    return image;
}

// A lens of three overlapping circles beside the word "lumo".
QImage logo()
{
    QImage image = transparentImage(150, 60);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawLens(painter, {QPointF(22, 24), QPointF(36, 24), QPointF(29, 37)}, 13, 190);
    painter.setFont(sansFont(30, true));
    painter.setPen(ink);
    painter.drawText(QRectF(56, 0, 94, 60), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("lumo"));
    return image;
}

void questionMark(QPainter &painter, const QColor &)
{
    buttonSign(painter, QStringLiteral("?"), 20);
}

// Three quarters of a circle with an arrow head: the step is running.
QImage working()
{
    QImage image = transparentImage(24, 24);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(4, 4, 16, 16), 90 * 16, -270 * 16);
    QPainterPath head;
    head.moveTo(12, 0.5);
    head.lineTo(17.5, 4);
    head.lineTo(12, 7.5);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawPath(head);
    return image;
}

// A green tick: the step is done.
QImage tick()
{
    QImage image = transparentImage(24, 24);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x2e, 0x85, 0x40), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(4, 13);
    path.lineTo(10, 19);
    path.lineTo(20, 5);
    painter.drawPath(path);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QString root;
    if (!takeArgument(argc, argv, "genwidgeticons <resources>", &root))
        return 2;
    bool ok = saveResource(topbarGradient(), root, QStringLiteral("icons/head/topbar_gradient.png"));
    ok = saveResource(logo(), root, QStringLiteral("icons/head/ille_72hoch.png")) && ok;
    ok = saveRoundButtons(root, QStringLiteral("icons/head/buttons/help_"), questionMark) && ok;
    ok = saveResource(working(), root, QStringLiteral("icons/shared/working.png")) && ok;
    ok = saveResource(tick(), root, QStringLiteral("icons/shared/haekchen.png")) && ok;
    return ok ? 0 : 1;
}
