/*
 * Answers questions about the customer settings in customer.xml and keeps a copy of its
 * mandatory-field list for quick lookups. ETCustomer's constructor fills that copy through
 * initMandatoryFields(); until then isMandatoryField() says no to every key. One mutex guards both
 * the making of the single instance and the list.
 */
#include "order/etcustomerconfig.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// The upload thread may ask for the customer record first, and the record fills the
// mandatory-field list when it is made.
QMutex s_customerConfigMutex;
ETCustomerConfig *s_customerConfig = nullptr;
QStringList s_customerMandatoryFields;

const QString s_customerSignOn = QStringLiteral("sign_on_options");

} // namespace

ETCustomerConfig::ETCustomerConfig()
    : ETXMLConfig(QStringLiteral("customer.xml"), true)
{
}

ETCustomerConfig *ETCustomerConfig::instance()
{
    QMutexLocker lock(&s_customerConfigMutex);
    if (!s_customerConfig)
        s_customerConfig = new ETCustomerConfig;
    return s_customerConfig;
}

void ETCustomerConfig::resetForTests()
{
    QMutexLocker lock(&s_customerConfigMutex);
    delete s_customerConfig;
    s_customerConfig = nullptr;
    // Cleared along with the instance: initMandatoryFields() leaves a filled list alone and would
    // otherwise keep the old file's fields.
    s_customerMandatoryFields.clear();
}

QStringList ETCustomerConfig::mandatoryFields() const
{
    QStringList keys;
    const QDomElement customer = customerElement();
    // Trimmed because isMandatoryField() compares exactly: " zip " in the file has to match the
    // key "zip".
    for (QDomElement field = customer.firstChildElement(QStringLiteral("mustfield")); !field.isNull();
         field = field.nextSiblingElement(QStringLiteral("mustfield")))
        keys.append(field.text().trimmed());
    return keys;
}

QString ETCustomerConfig::primaryCountry() const
{
    return attribute(QStringLiteral("countries"), QStringLiteral("primaryCountry"));
}

bool ETCustomerConfig::modifyEnabled() const
{
    return boolAttribute(QStringLiteral("modify"), QStringLiteral("enabled"), true);
}

int ETCustomerConfig::userAddStrategy() const
{
    return signOnStrategy(attribute(s_customerSignOn, QStringLiteral("useradd_strategy")));
}

QString ETCustomerConfig::userAddTarget() const
{
    return attribute(s_customerSignOn, QStringLiteral("useradd_target"));
}

int ETCustomerConfig::passwordStrategy() const
{
    return signOnStrategy(attribute(s_customerSignOn, QStringLiteral("password_strategy")));
}

QString ETCustomerConfig::passwordTarget() const
{
    return attribute(s_customerSignOn, QStringLiteral("password_target"));
}

QDomElement ETCustomerConfig::customerElement() const
{
    return element(QStringLiteral("customer")).toElement();
}

int ETCustomerConfig::signOnStrategy(const QString &text)
{
    if (text == QLatin1String("send_email"))
        return SendEmail;
    if (text == QLatin1String("goto_url"))
        return GotoUrl;
    if (text == QLatin1String("none"))
        return NoStrategy;
    // Any other text, an empty one or "SEND_EMAIL" included, means the program's own screens.
    return OwnScreens;
}

void ETCustomerConfig::initMandatoryFields()
{
    {
        QMutexLocker lock(&s_customerConfigMutex);
        if (!s_customerMandatoryFields.isEmpty())
            return;
    }
    // Called without the lock, because instance() takes the same mutex, which is not recursive,
    // and would wait for itself. Another thread may fill the list meanwhile, hence the second test
    // below. A file without mandatory fields leaves the list empty, so the next call asks again.
    const QStringList keys = instance()->mandatoryFields();
    QMutexLocker lock(&s_customerConfigMutex);
    if (s_customerMandatoryFields.isEmpty())
        s_customerMandatoryFields = keys;
}

bool ETCustomerConfig::isMandatoryField(const QString &key)
{
    QMutexLocker lock(&s_customerConfigMutex);
    return s_customerMandatoryFields.contains(key);
}
