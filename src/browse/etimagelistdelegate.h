#pragma once

#include <QItemDelegate>

// Paints a thumbnail cell; a selected cell gets the program's orange frame over a blue
// tint, every cell a white outline.
class ETImageListDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit ETImageListDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
