#pragma once

#include "wizard/etcustomerwidgethandler.h"

class ETValidUntilEdit;

// The expiry date of the credit card: month and year in two spin boxes, kept in the record
// as "MM/YY".
class ETCustomerWidgetHandlerValidUntil : public ETCustomerWidgetHandler
{
    Q_OBJECT

public:
    ETCustomerWidgetHandlerValidUntil(QWidget *parent, const QString &key);

    // Months 1 to 12 from January, years from this one to ten years on, five years on.
    QWidget *createWidget(QObject *receiver) override;
    void load() override;
    // A year from 2001 on and a month from 1 to 12; a date in the past is no reason.
    bool isValid() const override;
    QString currentValue() const override;

private:
    ETValidUntilEdit *dateEdit() const;
};
