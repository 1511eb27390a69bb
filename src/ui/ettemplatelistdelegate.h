#pragma once

#include <QItemDelegate>

// Paints a template thumbnail with the orange frame and blue veil of a selected template
// and a white outline around every item.
class ETTemplateListDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit ETTemplateListDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
