#pragma once

#include <QItemDelegate>

// Paints a print line as a card: the picture as it will be printed (cut-off parts hatched,
// turned), a band in the colour of its print quality with the format and the quantity,
// "Opt. aus" when optimisation is off, and the selection frame.
class ETOrderItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit ETOrderItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
