/*
 * Lays a row of formatting controls over a table cell while it is edited. The view installs the
 * delegate, which creates one editor per edited cell and passes the editor's commitData on as its
 * own. From there Qt's item view calls setModelData(), which leaves the model as it is, so the
 * settings last no longer than the editor widget.
 */
#include "editor/etcalendariumcellinformationtableview.h"

#include "ui/etcoloredit.h"
#include "ui/etstringlistmodel.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>

ETCalendariumCellInformationTableEditor::ETCalendariumCellInformationTableEditor(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    m_family = new QComboBox(this);
    // The box is the list model's parent, because setModel() does not take ownership.
    auto *families = new ETStringListModel(m_family);
    families->setFontFamilies();
    m_family->setModel(families);
    // textActivated comes from a user's choice only, so filling the box or setting its entry in
    // code commits nothing.
    connect(m_family, &QComboBox::textActivated, this, &ETCalendariumCellInformationTableEditor::configChanged);
    layout->addWidget(m_family);

    m_size = new QComboBox(this);
    for (int size : QFontDatabase::standardSizes())
        m_size->addItem(QString::number(size));
    // Qt's standard sizes end at 72; these go on from there.
    for (int size : {96, 108, 120, 144})
        m_size->addItem(QString::number(size));
    m_size->setFixedWidth(50);
    layout->addWidget(m_size);

    m_background = new ETColorEdit(this);
    m_background->setToolTip(tr("Hintergrund"));
    connect(m_background, &ETColorEdit::colorChanged, this, &ETCalendariumCellInformationTableEditor::configChanged);
    layout->addWidget(m_background);
    m_text = new ETColorEdit(this);
    m_text->setToolTip(tr("Schrift"));
    connect(m_text, &ETColorEdit::colorChanged, this, &ETCalendariumCellInformationTableEditor::configChanged);
    layout->addWidget(m_text);

    // Builds one narrow toggle button. The slots run in the order they are connected, so the
    // commit goes out before the family box is redrawn. With NoFocus a click leaves the keyboard
    // focus where it was.
    const auto styleButton = [this, layout](const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setFixedWidth(20);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, &ETCalendariumCellInformationTableEditor::configChanged);
        connect(button, &QPushButton::clicked, this, &ETCalendariumCellInformationTableEditor::updateModel);
        layout->addWidget(button);
        return button;
    };
    m_bold = styleButton(tr("B"));
    m_italic = styleButton(tr("I"));
    // This has to stay last, since updateModel() reads both style buttons.
    updateModel();
}

void ETCalendariumCellInformationTableEditor::configChanged()
{
    emit commitData(this);
}

void ETCalendariumCellInformationTableEditor::updateModel()
{
    // The family's font comes from the list model's font role. If there is no current entry, the
    // empty value turns into the default font, and bold and italic are set on that.
    QFont font = m_family->model()->index(m_family->currentIndex(), 0).data(Qt::FontRole).value<QFont>();
    font.setBold(m_bold->isChecked());
    font.setItalic(m_italic->isChecked());
    m_family->setFont(font);
}

ETCalendariumCellInformationTableDelegate::ETCalendariumCellInformationTableDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

QWidget *ETCalendariumCellInformationTableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                                 const QModelIndex &) const
{
    auto *editor = new ETCalendariumCellInformationTableEditor(parent);
    // Signal is joined to signal: the view listens to the delegate and does not know the editor's
    // own signal.
    connect(editor, &ETCalendariumCellInformationTableEditor::commitData, this,
            &ETCalendariumCellInformationTableDelegate::commitData);
    return editor;
}

void ETCalendariumCellInformationTableDelegate::setEditorData(QWidget *, const QModelIndex &) const
{
    // A new editor starts from its defaults: the model keeps no formatting per cell type.
}

void ETCalendariumCellInformationTableDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // The table shows the formatting of a cell type; the layout schemas keep it.
}

void ETCalendariumCellInformationTableDelegate::updateEditorGeometry(QWidget *editor,
                                                                     const QStyleOptionViewItem &option,
                                                                     const QModelIndex &) const
{
    // The editor takes up the whole cell, not just the text area that QItemDelegate would work
    // out.
    editor->setGeometry(option.rect);
}

ETCalendariumCellInformationTableView::ETCalendariumCellInformationTableView(QWidget *parent)
    : QTableView(parent)
{
    // A view does not own its delegate, so the delegate gets the view as parent.
    setItemDelegate(new ETCalendariumCellInformationTableDelegate(this));
    // With all triggers on, a single click or moving to a cell opens the editor.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, &ETCalendariumCellInformationTableView::sectionClicked);
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &ETCalendariumCellInformationTableView::sectionDoubleClicked);
}

void ETCalendariumCellInformationTableView::sectionClicked(int row)
{
    // Without a model there is no selection model either, and the call below would go through a
    // null pointer.
    if (!model())
        return;
    selectionModel()->select(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void ETCalendariumCellInformationTableView::sectionDoubleClicked(int)
{
}
