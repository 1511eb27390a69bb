/*
 * A button that shows its colour as an icon and opens a colour dialog when clicked; setColor()
 * takes the result.
 */
#include "ui/etcoloredit.h"

#include <QColorDialog>
#include <QPixmap>

ETColorEdit::ETColorEdit(QWidget *parent)
    : QPushButton(parent)
{
    setFixedWidth(45);
    setColor(Qt::white);
    connect(this, &QPushButton::clicked, this, &ETColorEdit::changeColor);
}

QColor ETColorEdit::color() const
{
    return m_color;
}

void ETColorEdit::setColor(const QColor &color)
{
    if (!color.isValid())
        return;
    m_color = color;
    QPixmap swatch(32, 16);
    swatch.fill(color);
    setIcon(QIcon(swatch));
    setIconSize(swatch.size());
    // Goes out even when the colour is the same; the constructor's white precedes any outside
    // connection.
    emit colorChanged(color);
}

void ETColorEdit::changeColor()
{
    // A cancelled dialog answers an invalid colour, which setColor ignores.
    setColor(QColorDialog::getColor(m_color, this));
}
