#include "order/etcustomerdescription.h"

const QList<ETCustomerDescription> &ETCustomerDescription::table()
{
    static const QList<ETCustomerDescription> descriptors = {
        {QStringLiteral("email"), Account, QStringLiteral("email")},
        {QStringLiteral("password"), Account, QStringLiteral("password")},
        {QStringLiteral("passwordCheck"), FormOnly, QString()},
        {QStringLiteral("securityQ"), Account, QStringLiteral("sec_question")},
        {QStringLiteral("securityA"), Account, QStringLiteral("sec_answer")},
        {QStringLiteral("salutation"), Account, QStringLiteral("salutation")},
        {QStringLiteral("title"), Account, QStringLiteral("title")},
        {QStringLiteral("firstname"), Account, QStringLiteral("firstname")},
        {QStringLiteral("lastname"), Account, QStringLiteral("lastname")},
        {QStringLiteral("street"), Account, QStringLiteral("street")},
        {QStringLiteral("zip"), Account, QStringLiteral("zip")},
        {QStringLiteral("city"), Account, QStringLiteral("city")},
        {QStringLiteral("city_part"), Account, QStringLiteral("city_part")},
        {QStringLiteral("country"), Account, QStringLiteral("country")},
        {QStringLiteral("phone"), Account, QStringLiteral("phone")},
        {QStringLiteral("cellularphone"), Account, QStringLiteral("cellularphone")},
        {QStringLiteral("fax"), FormOnly, QStringLiteral("fax")},
        {QStringLiteral("company_name"), Account, QStringLiteral("company_name")},
        {QStringLiteral("state_province"), Account, QStringLiteral("state_province")},
        {QStringLiteral("pseudo_coupon"), Extras, QStringLiteral("couponcode")},
        {QStringLiteral("account"), Bank, QStringLiteral("debit_account_number")},
        {QStringLiteral("bankleitzahl"), Bank, QStringLiteral("debit_bankcode")},
        {QStringLiteral("bankname"), Bank, QStringLiteral("debit_bankname")},
        {QStringLiteral("accountowner"), Bank, QStringLiteral("debit_holder")},
        {QStringLiteral("cardtype"), CreditCard, QStringLiteral("cc_brand")},
        {QStringLiteral("cardnumber"), CreditCard, QStringLiteral("cc_number")},
        {QStringLiteral("validuntil"), CreditCard, QStringLiteral("cc_valid_month/cc_valid_year")},
        {QStringLiteral("cardowner"), CreditCard, QStringLiteral("cc_holder")},
        {QStringLiteral("cardvalidationcode"), CreditCard, QStringLiteral("cc_validation_code")},
        {QStringLiteral("cardissuernumber"), CreditCard, QStringLiteral("cc_issuer_number")},
        {QStringLiteral("favorite_loc_id"), Extras, QStringLiteral("favorite_loc_id")},
        {QStringLiteral("accept_news_letter"), Account, QStringLiteral("accept_news_letter")},
        {QStringLiteral("shipsalutation"), Shipping, QStringLiteral("salutation")},
        {QStringLiteral("shiptitle"), Shipping, QStringLiteral("title")},
        {QStringLiteral("shipfirstname"), Shipping, QStringLiteral("firstname")},
        {QStringLiteral("shiplastname"), Shipping, QStringLiteral("lastname")},
        {QStringLiteral("shipstreet"), Shipping, QStringLiteral("street")},
        {QStringLiteral("shipzip"), Shipping, QStringLiteral("zip")},
        {QStringLiteral("shipcity"), Shipping, QStringLiteral("city")},
        {QStringLiteral("shipcity_part"), Shipping, QStringLiteral("city_part")},
        {QStringLiteral("shipcountry"), Shipping, QStringLiteral("country")},
        {QStringLiteral("shipcompany_name"), Shipping, QStringLiteral("company_name")},
        {QStringLiteral("shipstate_province"), Shipping, QStringLiteral("state_province")},
    };
    return descriptors;
}

const ETCustomerDescription &ETCustomerDescription::find(const QString &key)
{
    static const ETCustomerDescription sentinel{QString(), FormOnly, QStringLiteral("sentinel")};
    for (const ETCustomerDescription &descriptor : table()) {
        if (descriptor.key == key)
            return descriptor;
    }
    return sentinel;
}

QStringList ETCustomerDescription::keysOfGroup(int group)
{
    QStringList keys;
    for (const ETCustomerDescription &descriptor : table()) {
        if (descriptor.group == group)
            keys.append(descriptor.key);
    }
    return keys;
}

QStringList ETCustomerDescription::accountKeys()
{
    return keysOfGroup(Account);
}

QStringList ETCustomerDescription::creditCardKeys()
{
    return keysOfGroup(CreditCard);
}

QStringList ETCustomerDescription::bankKeys()
{
    return keysOfGroup(Bank);
}

QStringList ETCustomerDescription::shippingKeys()
{
    return keysOfGroup(Shipping);
}

QStringList ETCustomerDescription::allKeys()
{
    return keysOfGroup(Account) + keysOfGroup(Bank) + keysOfGroup(CreditCard) + keysOfGroup(Shipping)
        + keysOfGroup(Extras);
}
