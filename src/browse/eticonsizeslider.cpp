/*
 * Paints the wedge behind the slider as the Window brush of its palette, which auto-fill lays
 * under the widget; each resize draws it afresh for the new size.
 */
#include "browse/eticonsizeslider.h"

#include <QBitmap>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QResizeEvent>

ETIconSizeSlider::ETIconSizeSlider(QWidget *parent)
    : ETIconSizeSlider(20, 200, 10, 70, parent)
{
}

ETIconSizeSlider::ETIconSizeSlider(int minimum, int maximum, int pageStep, int value, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    // The range comes before the value, which is clamped to the range in force: under QSlider's
    // default 0 to 99, 150 would become 99.
    setRange(minimum, maximum);
    setPageStep(pageStep);
    setValue(value);
    setAutoFillBackground(true);
}

void ETIconSizeSlider::resizeEvent(QResizeEvent *event)
{
    QSlider::resizeEvent(event);
    const QSize size = event->size();
    if (size.isEmpty())
        return;
    QPixmap wedge(size);
    wedge.fill(Qt::transparent);
    QPainter painter(&wedge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(QStringLiteral("#FeF4DD")));
    const QPointF start(0, size.height() / 2);
    for (int i = 0; i < size.height(); ++i)
        painter.drawLine(start, QPointF(size.width(), i));
    painter.end();
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Window, QBrush(wedge));
    setPalette(palette);
}
