/*
 * A quantity spin box that passes valueChanged on as amountChanged.
 */
#include "ui/etamountlineedit.h"

ETAmountLineEdit::ETAmountLineEdit(int maximum, QWidget *parent)
    : QSpinBox(parent)
{
    setRange(1, maximum);
    setSingleStep(1);
    setAcceptDrops(false);
    connect(this, &QSpinBox::valueChanged, this, &ETAmountLineEdit::amountChanged);
}

void ETAmountLineEdit::keyReleaseEvent(QKeyEvent *event)
{
    QSpinBox::keyReleaseEvent(event);
    // Reaches amountChanged through the constructor's connection; typing 5 over 3 reports 5 twice.
    emit valueChanged(value());
}
