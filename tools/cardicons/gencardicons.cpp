// Draws the picture beside the credit-card form that shows where a card's check code is:
//   gencardicons <resources>
// The picture is ours, painted here; run generate.sh after changing it.
#include "picturehelpers.h"

#include <QGuiApplication>
#include <QPainterPath>

namespace {

// The back of a card: the magnetic stripe, the signature strip with the last digits of the
// number and the three-digit code, which an orange ring marks.
QImage cardBack()
{
    constexpr int width = 180;
    constexpr int height = 116;
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF card(4, 4, width - 8, height - 8);
    painter.setPen(QPen(subInk, 1.5));
    painter.setBrush(QColor(0xe4, 0xea, 0xf0));
    painter.drawRoundedRect(card, 10, 10);

    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRect(QRectF(card.left(), card.top() + 14, card.width(), 22));

    const QRectF strip(card.left() + 12, card.top() + 50, 110, 22);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(subInk, 1));
    painter.drawRect(strip);
    painter.setPen(QPen(accentLight, 1));
    for (int x = 0; x < 5; ++x)
        painter.drawLine(QPointF(strip.left() + 6 + x * 14, strip.bottom() - 5),
                         QPointF(strip.left() + 14 + x * 14, strip.top() + 5));

    painter.setFont(sansFont(13, true));
    painter.setPen(ink);
    painter.drawText(QRectF(strip.right() - 46, strip.top(), 40, strip.height()), Qt::AlignVCenter | Qt::AlignRight,
                     QStringLiteral("4321"));
    const QRectF code(strip.right() + 6, strip.top(), 36, strip.height());
    painter.drawText(code, Qt::AlignCenter, QStringLiteral("123"));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(orange, 3));
    painter.drawEllipse(code.adjusted(-4, -6, 4, 6));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QString root;
    if (!takeArgument(argc, argv, "gencardicons <resources>", &root))
        return 2;
    return saveResource(cardBack(), root, QStringLiteral("icons/shared/cvc.png")) ? 0 : 1;
}
