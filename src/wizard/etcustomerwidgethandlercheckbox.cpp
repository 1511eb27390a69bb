/*
 * Translates between a tick and the record's text. Each operation finds the box by name through
 * widget() and casts it, so without a box load() does nothing, the value reads as "0" and the
 * field counts as unchanged.
 */
#include "wizard/etcustomerwidgethandlercheckbox.h"

#include "order/etcustomerdescription.h"

#include <QCheckBox>

ETCustomerWidgetHandlerCheckBox::ETCustomerWidgetHandlerCheckBox(QWidget *parent, const QString &key)
    : ETCustomerWidgetHandler(parent, key)
    , m_labelText(ETCustomerDescription::label(key))
{
}

QWidget *ETCustomerWidgetHandlerCheckBox::createWidget(QObject *)
{
    auto *box = new QCheckBox(m_labelText, parentWidget());
    box->setObjectName(key() + QStringLiteral("Edit"));
    setParent(box);
    return box;
}

void ETCustomerWidgetHandlerCheckBox::load()
{
    if (auto *box = qobject_cast<QCheckBox *>(widget()))
        box->setChecked(storedValue() == QLatin1String("1"));
}

QString ETCustomerWidgetHandlerCheckBox::currentValue() const
{
    const auto *box = qobject_cast<QCheckBox *>(widget());
    return box && box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

bool ETCustomerWidgetHandlerCheckBox::isUnchanged() const
{
    const auto *box = qobject_cast<QCheckBox *>(widget());
    // Compares ticks, not texts: for a stored empty value and an unticked box currentValue() gives
    // "0", which would differ as text.
    return !box || box->isChecked() == (storedValue() == QLatin1String("1"));
}
