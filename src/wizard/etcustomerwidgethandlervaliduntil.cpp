/*
 * Passes the expiry date between the record and a month and year editor as the editor's own text,
 * without converting it. Without an editor the field counts as valid and reads as empty.
 */
#include "wizard/etcustomerwidgethandlervaliduntil.h"

#include "ui/etvaliduntiledit.h"

#include <QDate>

ETCustomerWidgetHandlerValidUntil::ETCustomerWidgetHandlerValidUntil(QWidget *parent, const QString &key)
    : ETCustomerWidgetHandler(parent, key)
{
}

QWidget *ETCustomerWidgetHandlerValidUntil::createWidget(QObject *)
{
    // The preset follows the clock: an editor created in 2030 starts at January 2035. It is also
    // what currentValue() returns as long as neither the customer nor load() changes it.
    auto *edit = new ETValidUntilEdit(parentWidget(), key() + QStringLiteral("Edit"), 1,
                                      QDate::currentDate().year() + 5, true);
    setParent(edit);
    return edit;
}

void ETCustomerWidgetHandlerValidUntil::load()
{
    ETValidUntilEdit *edit = dateEdit();
    const QString value = storedValue();
    // Nothing stored yet: the editor keeps its preset instead of logging a refused month 0.
    if (edit && !value.isEmpty())
        edit->setText(value);
}

bool ETCustomerWidgetHandlerValidUntil::isValid() const
{
    const ETValidUntilEdit *edit = dateEdit();
    if (!edit)
        return true;
    return edit->year() >= 2001 && edit->month() >= 1 && edit->month() <= 12;
}

QString ETCustomerWidgetHandlerValidUntil::currentValue() const
{
    const ETValidUntilEdit *edit = dateEdit();
    return edit ? edit->text() : QString();
}

ETValidUntilEdit *ETCustomerWidgetHandlerValidUntil::dateEdit() const
{
    return qobject_cast<ETValidUntilEdit *>(widget());
}
