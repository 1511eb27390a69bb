/*
 * Draws each print line as a card and supplies the editor that lies over it. paint reads the line
 * through the model's roles and works in layers, so later steps cover earlier ones. Editing
 * bypasses the model's setData: setEditorData hands the order item to the editor, whose widgets
 * write straight to it on a change, and setModelData merely has the editor apply its values once
 * more. The widgets are disconnected while they are filled, so showing a line does not write to
 * it.
 */
#include "wizard/etorderitemdelegate.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductlistmodel.h"
#include "catalog/etproductregistry.h"
#include "items/etorderableitem.h"
#include "items/imageeffects.h"
#include "order/etorder.h"
#include "wizard/etorderproxy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

namespace {

constexpr int s_orderCardBand = 18;

} // namespace

ETOrderItemDelegate::ETOrderItemDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

void ETOrderItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    auto *item = index.data(ETOrderProxy::OrderItemRole).value<ETOrderItem *>();
    const QRect r = option.rect;
    painter->save();

    // The picture as it will be printed; it is scaled without smoothing while painting.
    QImage picture = index.data(Qt::DecorationRole).value<QImage>();
    if (item && !picture.isNull()) {
        // The hatching comes before the turning, so the marks of the cropped parts turn with the
        // picture.
        picture = hatchCroppedParts(picture, item->cropType());
        // Full turns drop out: 5 quarter turns rotate once, 4 not at all.
        for (int turn = 0; turn < item->quarterTurns() % 4; ++turn)
            picture = rotateImageClockwise(picture);
    }
    // The lower limit of 1 keeps the target size valid on a card smaller than its margins.
    const QSize room(qMax(r.width() - 2, 1), qMax(r.height() - s_orderCardBand, 1));
    if (!picture.isNull())
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::FastTransformation);
    // Centres the picture in the part above the band. On a card of 202 by 168 the room is 200 by
    // 150; a picture of 600 by 300 shrinks to 200 by 100 and lands 1 pixel from the left and 25
    // from the top.
    const QPoint pictureAt(r.left() + (r.width() - picture.width()) / 2,
                           r.top() + (r.height() - picture.height() - s_orderCardBand) / 2);

    const bool budget = item && item->order() && item->order()->isBudgetPrintOrder();
    const QString productText =
        budget ? QString() : QStringLiteral("[%1]").arg(index.data(ETOrderProxy::ProductNameRole).toString());
    const QVariant amount = index.data(ETOrderProxy::AmountRole);
    // An amount that is missing or of a type other than int or uint is shown as 0.
    const bool amountKnown = amount.typeId() == QMetaType::Int || amount.typeId() == QMetaType::UInt;
    const QString amountText = tr("%1 Stk.").arg(amountKnown ? amount.toUInt() : 0u);

    painter->fillRect(r, Qt::white);
    if (!picture.isNull())
        painter->drawImage(pictureAt, picture);
    const QColor band = item && item->item() ? item->item()->qualityColor(item->product()) : QColor(Qt::white);
    // bottom() is the last row inside the card. With top 0 and height 100 it is 99, so the band
    // covers rows 82 to 98 and the line above it lies on row 81.
    painter->fillRect(QRect(r.left(), r.bottom() - 17, r.width(), 17), band);
    painter->setPen(Qt::black);
    painter->drawLine(r.left(), r.bottom() - s_orderCardBand, r.right(), r.bottom() - s_orderCardBand);
    painter->setPen(Qt::white);
    painter->drawRect(r);
    painter->setPen(Qt::black);
    painter->setFont(QFont(QStringLiteral("Arial"), 10));
    const int baseline = r.bottom() - 4;
    if (!productText.isEmpty())
        painter->drawText(QPoint(r.x() + 2, baseline), productText);
    // Multiplying before dividing keeps the integer result exact to the pixel: a width of 150 puts
    // the amount 100 pixels in.
    painter->drawText(QPoint(r.x() + r.width() * 2 / 3, baseline), amountText);

    if (item && !item->optimization()) {
        // Black text with a white halo, readable on any picture.
        painter->save();
        const QRect note(r.left() + 5, r.top() + 5, r.width() - 10, r.height() - 10);
        const QString text = tr("Opt. aus");
        const int align = Qt::AlignRight | Qt::AlignTop;
        painter->setPen(Qt::white);
        // Three white copies at offsets 0,0, -2,0 and -2,-2 surround the black one, which is drawn
        // last at -1,-1 between them.
        painter->drawText(note, align, text);
        painter->drawText(note.translated(-2, 0), align, text);
        painter->drawText(note.translated(-2, -2), align, text);
        painter->setPen(Qt::black);
        painter->drawText(note.translated(-1, -1), align, text);
        painter->restore();
    }

    const QPoint s = r.topLeft();
    const int w = r.width();
    const int h = r.height();
    painter->setBrush(Qt::NoBrush);
    if (option.state & QStyle::State_Selected) {
        painter->setPen(Qt::white);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so width
        // minus 1 keeps the frame inside the card. The next two frames move in by 1 and shrink by
        // 2 each, giving a border three pixels thick.
        painter->drawRect(QRect(s, QSize(w - 1, h - 1)));
        painter->setPen(QPen(QColor(QStringLiteral("#fc9e0a")), 1));
        painter->drawRect(QRect(s, QSize(w - 1, h - 1)));
        painter->drawRect(QRect(s + QPoint(1, 1), QSize(w - 3, h - 3)));
        painter->drawRect(QRect(s + QPoint(2, 2), QSize(w - 5, h - 5)));
        // Comes last so that the faint blue, 30 of 255 in opacity, tints the picture, texts and
        // frame alike.
        painter->fillRect(r, QColor(0, 0, 255, 30));
    } else {
        painter->setPen(QColor(QStringLiteral("#FFFFFF")));
        painter->drawRect(QRect(s, QSize(w - 1, h - 1)));
        painter->setPen(QColor(QStringLiteral("#000000")));
        painter->drawRoundedRect(QRect(s, QSize(w - 1, h - 1)), 4, 4);
    }
    painter->restore();
}

namespace {

// The editor of a line shows everything but for budget prints, which come in one format
// and are always optimised.
bool orderDelegateFullEditor(const QModelIndex &index)
{
    // An index from a different kind of model makes the cast null and so gets the full editor.
    const auto *model = qobject_cast<const ETOrderProxy *>(index.model());
    return !(model && model->isBudget());
}

} // namespace

QWidget *ETOrderItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *editor = new ETOrderItemDelegateEditor(parent, orderDelegateFullEditor(index));
    // createEditor is const, but an event filter must be a non-const object, hence the cast. The
    // filter is what lets eventFilter see double clicks on the editor.
    editor->installEventFilter(const_cast<ETOrderItemDelegate *>(this));
    return editor;
}

bool ETOrderItemDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (auto *editor = qobject_cast<ETOrderItemDelegateEditor *>(object)) {
            emit cardDoubleClicked(editor);
            // True ends the handling of the double click here. Other events go on to the base
            // class, which handles keys such as Tab, Enter and Escape.
            return true;
        }
    }
    return QItemDelegate::eventFilter(object, event);
}

void ETOrderItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *cardEditor = qobject_cast<ETOrderItemDelegateEditor *>(editor);
    if (!cardEditor)
        return;
    // setFull has to come first, because setOrderItem fills the format and optimisation widgets
    // only when m_full is set.
    cardEditor->setFull(orderDelegateFullEditor(index));
    cardEditor->setOrderItem(index.data(ETOrderProxy::OrderItemRole).value<ETOrderItem *>());
}

// Model and index are not needed, since the editor holds the order item and writes to it directly.
void ETOrderItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const
{
    if (auto *cardEditor = qobject_cast<ETOrderItemDelegateEditor *>(editor))
        cardEditor->applyChanges();
}

void ETOrderItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

ETOrderItemDelegateEditor::ETOrderItemDelegateEditor(QWidget *parent, bool full)
    : QWidget(parent)
    , m_full(full)
    , m_quantity(new QSpinBox(this))
    , m_format(new QComboBox(this))
    , m_products(new ETProductListModel(33, this))
    , m_optimization(new QCheckBox(tr("Optimierung"), this))
    , m_turn(new QPushButton(tr("Drehen"), this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(0);
    grid->addWidget(m_turn, 0, 0, Qt::AlignTop);
    m_optimization->setAutoFillBackground(true);
    QPalette white = m_optimization->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_optimization->setPalette(white);
    grid->addWidget(m_optimization, 0, 1, 1, 2, Qt::AlignTop);
    m_format->setModel(m_products);
    grid->addWidget(m_format, 1, 0, 1, 2, Qt::AlignBottom);
    m_quantity->setRange(1, 999);
    m_quantity->setSingleStep(1);
    m_quantity->setMinimumWidth(40);
    grid->addWidget(m_quantity, 1, 2, Qt::AlignBottom);
    // Needs the finished grid, as setFull reaches the layout through layout().
    setFull(full);
}

void ETOrderItemDelegateEditor::setFull(bool full)
{
    m_full = full;
    m_turn->setVisible(full);
    m_optimization->setVisible(full);
    m_format->setVisible(full);
    // The cast relies on the constructor having installed a grid. In the short editor the empty
    // column 1 takes the spare width and pushes the amount box to the right.
    static_cast<QGridLayout *>(layout())->setColumnStretch(1, full ? 0 : 1);
}

// clicked fires only for the user, but currentIndexChanged and valueChanged also fire when code
// sets a value. That is why setOrderItem connects only after filling.
void ETOrderItemDelegateEditor::connectWidgets()
{
    connect(m_format, &QComboBox::currentIndexChanged, this, &ETOrderItemDelegateEditor::applyChanges);
    connect(m_optimization, &QCheckBox::clicked, this, &ETOrderItemDelegateEditor::applyChanges);
    connect(m_quantity, &QSpinBox::valueChanged, this, &ETOrderItemDelegateEditor::applyChanges);
    connect(m_turn, &QPushButton::clicked, this, &ETOrderItemDelegateEditor::turn);
}

void ETOrderItemDelegateEditor::disconnectWidgets()
{
    // A null signal and slot remove every connection from this sender to the editor, so it also
    // works before the first connect.
    disconnect(m_format, nullptr, this, nullptr);
    disconnect(m_optimization, nullptr, this, nullptr);
    disconnect(m_quantity, nullptr, this, nullptr);
    disconnect(m_turn, nullptr, this, nullptr);
}

void ETOrderItemDelegateEditor::setOrderItem(ETOrderItem *item)
{
    m_item = item;
    disconnectWidgets();
    // For a null item the widgets stay disconnected and their changes go nowhere.
    if (!item)
        return;
    // The box clamps to its range of 1 to 999, so an amount of 0 appears as 1, and applyChanges
    // writes the value shown.
    m_quantity->setValue(int(item->amount()));
    if (m_full) {
        m_optimization->setChecked(item->optimization());
        // The list must be set for this item before indexOfProduct can find the row of its
        // product.
        m_products->setOrderableItem(item->item());
        m_format->setCurrentIndex(m_products->indexOfProduct(item->product()));
        QPalette quality = m_format->palette();
        quality.setColor(QPalette::Button, item->item()->qualityColor(item->product()));
        m_format->setPalette(quality);
    }
    connectWidgets();
}

void ETOrderItemDelegateEditor::applyChanges()
{
    // The line may be gone while the editor still shows it.
    ETOrderItem *item = m_item;
    if (!item)
        return;
    item->setAmount(uint(m_quantity->value()));
    // The short editor hides the check box, so its state is not asked and optimisation is switched
    // on.
    item->setEnableOptimization(m_full ? m_optimization->isChecked() : true);
    // m_item is read again instead of the local pointer, in case the setters above led to the line
    // being dropped.
    if (!m_full || !m_item)
        return;
    // The product is found by the text shown in the box. If no product has that name the line
    // keeps the one it has.
    if (ETProductAbstract *product =
            ETProductRegistry::instance()->productWithName(m_format->currentText(), ETProductRegistry::AllKeyAccountTypes))
        item->setProduct(product);
}

void ETOrderItemDelegateEditor::turn()
{
    if (!m_item)
        return;
    m_item->incrementQuarterTurns();
    // The card lies under the editor and is painted by the parent, so the parent has to repaint
    // for the turned picture to appear.
    if (parentWidget())
        parentWidget()->update();
}
