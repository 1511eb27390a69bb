/*
 * Draws the frames over what QItemDelegate has painted, so that the thumbnail cannot cover them.
 */
#include "browse/etimagelistdelegate.h"

#include <QPainter>

ETImageListDelegate::ETImageListDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

void ETImageListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    QItemDelegate::paint(painter, option, index);
    const QRect r = option.rect;
    painter->save();
    if (option.state & QStyle::State_Selected) {
        painter->setPen(QColor(QStringLiteral("#fc9e0a")));
        painter->setBrush(Qt::NoBrush);
        // Three rectangles, one inside the other, make the thick frame; the white outline at the
        // end is drawn on the outermost, so two orange lines stay visible.
        painter->drawRect(r);
        painter->drawRect(r.adjusted(1, 1, -1, -1));
        painter->drawRect(r.adjusted(2, 2, -2, -2));
        painter->fillRect(r, QColor(0, 0, 255, 30));
    }
    painter->setPen(Qt::white);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    painter->restore();
}
