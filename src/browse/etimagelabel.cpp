/*
 * Draws one picture at its own size in the middle of the label; setImage() keeps it and repaints
 * before it returns.
 */
#include "browse/etimagelabel.h"

#include "core/etappearanceconfig.h"
#include "ui/etfactory.h"

#include <QPainter>

ETImageLabel::ETImageLabel(QWidget *parent, const QSize &size)
    : QWidget(parent)
{
    setFixedSize(size);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ETFactory::applyAppearanceColor(this, ETAppearanceConfig::Inner);
}

void ETImageLabel::setImage(const QImage &image)
{
    m_image = image;
    repaint();
}

void ETImageLabel::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    // A larger picture is cropped on both sides: 100 pixels in a label of 80 start at -10.
    painter.drawImage((width() - m_image.width()) / 2, (height() - m_image.height()) / 2, m_image);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
