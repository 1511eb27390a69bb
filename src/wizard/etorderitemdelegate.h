#pragma once

#include <QItemDelegate>
#include <QPointer>
#include <QWidget>

class ETOrderItem;
class ETProductListModel;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

// Paints a print line as a card: the picture as it will be printed (cut-off parts hatched,
// turned), a band in the colour of its print quality (white while the picture's size is
// still being read) with the format and the quantity,
// "Opt. aus" when optimisation is off, and the selection frame. The current line gets an
// editor in place.
class ETOrderItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit ETOrderItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

signals:
    // The editor lies over the whole card: a double-click on its free part, the picture,
    // is meant for the card.
    void cardDoubleClicked(QWidget *editor);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};

// The editor on a print card: the quantity, and unless the line is a budget print the
// format, the optimisation and a button that turns the picture by a quarter. Every change
// goes to the line at once.
class ETOrderItemDelegateEditor : public QWidget
{
    Q_OBJECT

public:
    ETOrderItemDelegateEditor(QWidget *parent, bool full);

    bool isFull() const { return m_full; }
    // Without full only the quantity is offered.
    void setFull(bool full);
    ETOrderItem *orderItem() const { return m_item; }
    // Shows the line's values; changes go to it from then on.
    void setOrderItem(ETOrderItem *item);

    QSpinBox *quantityBox() const { return m_quantity; }
    QComboBox *formatBox() const { return m_format; }
    QCheckBox *optimizationBox() const { return m_optimization; }
    QPushButton *turnButton() const { return m_turn; }

public slots:
    void applyChanges();
    void turn();

private:
    void connectWidgets();
    void disconnectWidgets();

    bool m_full;
    QPointer<ETOrderItem> m_item;
    QSpinBox *m_quantity;
    QComboBox *m_format;
    ETProductListModel *m_products;
    QCheckBox *m_optimization;
    QPushButton *m_turn;
};
