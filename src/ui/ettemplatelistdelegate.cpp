/*
 * Lets the base class paint the item, then lays the selection marks and the outline over it.
 */
#include "ui/ettemplatelistdelegate.h"

#include <QPainter>

ETTemplateListDelegate::ETTemplateListDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

void ETTemplateListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QItemDelegate::paint(painter, option, index);
    painter->save();
    const QRect item = option.rect;
    if (option.state & QStyle::State_Selected) {
        painter->setPen(QColor(QStringLiteral("#fc9e0a")));
        painter->setBrush(Qt::NoBrush);
        // Each rectangle moves in by one pixel and shrinks by two, giving nested lines that form
        // one frame.
        painter->drawRect(QRect(item.topLeft(), item.size()));
        painter->drawRect(QRect(item.topLeft() + QPoint(1, 1), item.size() - QSize(2, 2)));
        painter->drawRect(QRect(item.topLeft() + QPoint(2, 2), item.size() - QSize(4, 4)));
        QColor veil(Qt::blue);
        veil.setAlpha(30);
        painter->fillRect(item, QBrush(veil, Qt::SolidPattern));
    }
    painter->setPen(QColor(Qt::white));
    painter->setBrush(Qt::NoBrush);
    // Drawn last and on the same rectangle as the outermost orange line, so white replaces that
    // line on a selected item.
    painter->drawRect(item);
    painter->restore();
}
