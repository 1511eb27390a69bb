#pragma once

#include <QItemDelegate>
#include <QTableView>
#include <QWidget>

class ETColorEdit;
class QComboBox;
class QPushButton;

// The formatting editor of one cell type: font family, size, background and text colour,
// bold and italic. What it is set to is shown, not stored.
class ETCalendariumCellInformationTableEditor : public QWidget
{
    Q_OBJECT

public:
    explicit ETCalendariumCellInformationTableEditor(QWidget *parent = nullptr);

    QComboBox *fontFamilyBox() const { return m_family; }
    QComboBox *fontSizeBox() const { return m_size; }
    QPushButton *boldButton() const { return m_bold; }
    QPushButton *italicButton() const { return m_italic; }

public slots:
    void configChanged();
    // Shows the family box in the chosen family, bold and italic.
    void updateModel();

signals:
    void commitData(QWidget *editor);

private:
    QComboBox *m_family;
    QComboBox *m_size;
    ETColorEdit *m_background;
    ETColorEdit *m_text;
    QPushButton *m_bold;
    QPushButton *m_italic;
};

// Opens the formatting editor on a row of the cell information table.
class ETCalendariumCellInformationTableDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit ETCalendariumCellInformationTableDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};

// The table of the cell types of a layout: one row each, edited in place; a click on a row
// header selects that row's cell.
class ETCalendariumCellInformationTableView : public QTableView
{
    Q_OBJECT

public:
    explicit ETCalendariumCellInformationTableView(QWidget *parent = nullptr);

public slots:
    void sectionClicked(int row);
    void sectionDoubleClicked(int row);
};
