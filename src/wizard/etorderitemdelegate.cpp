#include "wizard/etorderitemdelegate.h"

#include "browse/imageeffects.h"
#include "items/etorderableitem.h"
#include "order/etorder.h"
#include "wizard/etorderproxy.h"

#include <QPainter>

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
        picture = hatchCroppedParts(picture, item->cropType());
        for (int turn = 0; turn < item->quarterTurns() % 4; ++turn)
            picture = rotateImageClockwise(picture);
    }
    const QSize room(qMax(r.width() - 2, 1), qMax(r.height() - s_orderCardBand, 1));
    if (!picture.isNull())
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::FastTransformation);
    const QPoint pictureAt(r.left() + (r.width() - picture.width()) / 2,
                           r.top() + (r.height() - picture.height() - s_orderCardBand) / 2);

    const bool budget = item && item->order() && item->order()->isBudgetPrintOrder();
    const QString productText =
        budget ? QString() : QStringLiteral("[%1]").arg(index.data(ETOrderProxy::ProductNameRole).toString());
    const QVariant amount = index.data(ETOrderProxy::AmountRole);
    const bool amountKnown = amount.typeId() == QMetaType::Int || amount.typeId() == QMetaType::UInt;
    const QString amountText = tr("%1 Stk.").arg(amountKnown ? amount.toUInt() : 0u);

    painter->fillRect(r, Qt::white);
    if (!picture.isNull())
        painter->drawImage(pictureAt, picture);
    const QColor band = item && item->item() ? item->item()->qualityColor(item->product()) : QColor(Qt::white);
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
    painter->drawText(QPoint(r.x() + r.width() * 2 / 3, baseline), amountText);

    if (item && !item->optimization()) {
        // Black text with a white halo, readable on any picture.
        painter->save();
        const QRect note(r.left() + 5, r.top() + 5, r.width() - 10, r.height() - 10);
        const QString text = tr("Opt. aus");
        const int align = Qt::AlignRight | Qt::AlignTop;
        painter->setPen(Qt::white);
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
        painter->drawRect(QRect(s, QSize(w - 1, h - 1)));
        painter->setPen(QPen(QColor(QStringLiteral("#fc9e0a")), 1));
        painter->drawRect(QRect(s, QSize(w - 1, h - 1)));
        painter->drawRect(QRect(s + QPoint(1, 1), QSize(w - 3, h - 3)));
        painter->drawRect(QRect(s + QPoint(2, 2), QSize(w - 5, h - 5)));
        painter->fillRect(r, QColor(0, 0, 255, 30));
    } else {
        painter->setPen(QColor(QStringLiteral("#FFFFFF")));
        painter->drawRect(QRect(s, QSize(w - 1, h - 1)));
        painter->setPen(QColor(QStringLiteral("#000000")));
        painter->drawRoundedRect(QRect(s, QSize(w - 1, h - 1)), 4, 4);
    }
    painter->restore();
}
