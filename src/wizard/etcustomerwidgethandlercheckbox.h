#pragma once

#include "wizard/etcustomerwidgethandler.h"

// The check box of a yes/no field ("accept_news_letter"), labelled with the field's label;
// the record holds "1" for a ticked box, "0" otherwise.
class ETCustomerWidgetHandlerCheckBox : public ETCustomerWidgetHandler
{
    Q_OBJECT

public:
    ETCustomerWidgetHandlerCheckBox(QWidget *parent, const QString &key);

    QWidget *createWidget(QObject *receiver) override;
    // Ticked only for the value "1".
    void load() override;
    bool isValid() const override { return true; }
    QString currentValue() const override;
    // An empty value (a field the record never had) shows as an unticked box, as "0" does.
    bool isUnchanged() const override;

private:
    QString m_labelText;
};
