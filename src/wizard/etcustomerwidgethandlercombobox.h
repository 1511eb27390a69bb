#pragma once

#include "wizard/etcustomerwidgethandler.h"

class QComboBox;

// The combo box of a field with a list of choices: the salutations, the countries and the
// card type. The country box tells the record which country the customer chose, the card
// type box which card type it shows, so that the postcode and the issuer number follow.
class ETCustomerWidgetHandlerComboBox : public ETCustomerWidgetHandler
{
    Q_OBJECT

public:
    // The preset is selected when it is one of the items (exactly); an empty one selects
    // nothing.
    ETCustomerWidgetHandlerComboBox(QWidget *parent, const QString &key, const QStringList &items,
                                    const QString &preset);

    QWidget *createWidget(QObject *receiver) override;
    // Selects the item of the record's value (the display string of the stored card brand);
    // a value that is no item leaves the selection as it is. Loading the country box tells
    // nobody: the postcode loaded with it must stay.
    void load() override;
    // Always, but for the card type: that needs one of the card list's types.
    bool isValid() const override;
    // The current item; for the card type the brand it shows, empty when it shows none.
    QString currentValue() const override;

private:
    QComboBox *comboBox() const;
    bool isCardType() const;

    QStringList m_items;
    QString m_preset;
};
