#pragma once

#include <QString>
#include <QStringList>

// The vocabulary of the customer record: one descriptor per customer field with its key, its
// group and its name in the order protocol. So far only what the request builder and the
// record need; the form attributes (labels, widths, validators) come with the forms.
class ETCustomerDescription
{
public:
    // 0 form-only, 1 account and billing address, 2 credit card, 3 bank debit, 4 extras,
    // 5 shipping address.
    enum Group { FormOnly = 0, Account = 1, CreditCard = 2, Bank = 3, Extras = 4, Shipping = 5 };

    QString key;
    int group = FormOnly;
    QString protocolName;

    // The table in its order; the closing entry (null key, protocol name "sentinel") is not
    // part of the list.
    static const QList<ETCustomerDescription> &table();
    // The descriptor of the key (compared exactly); the closing entry when there is none.
    static const ETCustomerDescription &find(const QString &key);

    static QStringList accountKeys();
    static QStringList creditCardKeys();
    static QStringList bankKeys();
    static QStringList shippingKeys();
    // The keys of the record: groups 1, 3, 2, 5, 4.
    static QStringList allKeys();

private:
    static QStringList keysOfGroup(int group);
};
