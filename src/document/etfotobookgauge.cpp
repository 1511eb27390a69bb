/*
 * Paints a two-colour bar with an upright caption; the level picks both the split and the text.
 */
#include "document/etfotobookgauge.h"

#include <QPainter>
#include <QStyleOption>

#include <cmath>

ETFotoBookGauge::ETFotoBookGauge(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(20);
}

void ETFotoBookGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const int h = height();
    const int w = width();
    // No page free is full, whatever the count behind it says.
    const double level = std::isfinite(m_level) && m_level >= 0 ? m_level : 1.0;
    QString caption;
    if (level <= 1.0) {
        // Height 200 and level 0.25 give 50 green rows under 150 white ones.
        const int filled = int(h * level);
        painter.fillRect(QRect(0, 0, w, h - filled), Qt::white);
        painter.fillRect(QRect(0, h - filled, w, filled), Qt::green);
        caption = tr("Füllgrad des Fotobuchs");
    } else {
        // Height 200 and level 2 give 100 green rows under 100 red ones.
        const int filled = int(h * (1.0 / level));
        painter.fillRect(QRect(0, 0, w, h - filled), Qt::red);
        painter.fillRect(QRect(0, h - filled, w, filled), Qt::green);
        caption = tr("Automatische Auswahl der besten Bilder");
    }
    painter.save();
    // From the bottom left corner, turned by -90 degrees, x runs up the widget and y across it, so
    // the text rectangle takes h as its length.
    painter.translate(0, h);
    painter.rotate(-90);
    painter.drawText(QRect(10, 0, h - 20, w), Qt::AlignLeft | Qt::AlignVCenter, caption);
    painter.restore();
    painter.drawRect(QRect(0, 0, w - 1, h - 1));
}
