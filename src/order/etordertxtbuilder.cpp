/*
 * Composes the order text section by section from the application's settings, the customer and the
 * basket, and turns it into the bytes of its file. Text handed to append has to arrive before
 * build, which puts it between the photo index and the order items. Building is not free of side
 * effects: productSection and orderItemsText both call setCurrentOrder on the shared basket and do
 * not set the former order again. The sections bring their own blank lines, so their order and
 * their line ends belong together.
 */
#include "order/etordertxtbuilder.h"

#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductimagedvd.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etfilehandler.h"
#include "core/etlogging.h"
#include "core/etordertextvalue.h"
#include "core/etredaction.h"
#include "core/etversionconfig.h"
#include "order/etcustomer.h"
#include "order/etoptimizejob.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"

#include <QDebug>

namespace {

QString orderTxtLine(const QString &key, const QString &value)
{
    return ETOptimizeJob::orderLine(key, 0, value) + QLatin1Char('\n');
}

// The customer's country as an ISO code, by the country list; a country the list does not
// know keeps the code the server gave ("iso_country").
QString orderTxtIsoCountry(const ETCustomer *customer)
{
    const QString code = customer->isoCountry();
    return code.isEmpty() ? customer->value(QStringLiteral("iso_country")) : code;
}

} // namespace

// A master key account of 0 counts as not set, and the default one of the key account manager
// takes its place.
int ETOrderTxtBuilder::fallbackKeyAccount()
{
    const int master = ETApplicationConfig::instance()->masterKeyAccount();
    return master != 0 ? master : ETKeyAccountManager::instance()->defaultKeyAccount();
}

QString ETOrderTxtBuilder::build(int masterKeyAccount, const QString &customerNumber,
                                 const QString &customerIdPrefix, const QString &orderId)
{
    QString text = mainSection(masterKeyAccount, customerNumber, customerIdPrefix, orderId);
    text += customerSection();
    text += paymentSection();
    text += productSection();
    text += photoIndexSection();
    text += m_productText;
    text += orderItemsText();
    // The log gets the text line by line with secrets blotted out by redactSecrets; the text
    // returned is the unchanged one.
    for (const QString &line : text.split(QLatin1Char('\n')))
        qCDebug(lumoOrder).noquote() << redactSecrets(line);
    return text;
}

QString ETOrderTxtBuilder::mainSection(int masterKeyAccount, const QString &customerNumber,
                                       const QString &customerIdPrefix, const QString &orderId)
{
    const ETApplicationConfig *application = ETApplicationConfig::instance();
    const ETVersionConfig *version = ETVersionConfig::instance();
    const ETConfigGeneral *general = ETConfigGeneral::instance();
    const QDateTime now = m_dateTime.isValid() ? m_dateTime : QDateTime::currentDateTime();
    const QList<ETOrder *> nonEmpty = ETOrderGroup::instance()->nonEmptyOrders();

    QString text = QStringLiteral("[MAIN]\n");
    text += orderTxtLine(QStringLiteral("OTXTVERSION"), QStringLiteral("4.0.61"));
    text += orderTxtLine(QStringLiteral("CHARACTERSET"), QStringLiteral("2"));
    text += orderTxtLine(QStringLiteral("CUSTOMERID"), customerIdPrefix + customerNumber);
    text += orderTxtLine(QStringLiteral("SOFTWAREID"), QStringLiteral("%1.%2-%3")
                                                           .arg(application->clientId(), version->twoDigitVersion(),
                                                                version->buildDateString()));
    text += orderTxtLine(QStringLiteral("LANGUAGE"), application->language());
    text += orderTxtLine(QStringLiteral("ORDERID"), orderId);
    text += orderTxtLine(QStringLiteral("DATETIME"), now.toString(QStringLiteral("yyyyMMddHHmmss")));
    text += orderTxtLine(QStringLiteral("IP"), QString());
    text += orderTxtLine(QStringLiteral("SOFTWARESOURCE"), general->softwareSource);
    text += orderTxtLine(QStringLiteral("DISTRIBUTIONCHANNEL"), general->distributionChannel);
    text += orderTxtLine(QStringLiteral("SOFTWARENAME"), application->programName());
    // A caller passes 0 when it has no master key account of its own to name.
    text += orderTxtLine(QStringLiteral("MASTERKEYACCID"),
                         QString::number(masterKeyAccount != 0 ? masterKeyAccount : fallbackKeyAccount()));
    // Only a basket with exactly one filled order can name that order's key account. With none, or
    // with two or more, no single one fits and the fallback is written.
    text += orderTxtLine(QStringLiteral("KEYACCOUNTID"),
                         QString::number(nonEmpty.size() == 1 ? nonEmpty.first()->keyAccountId()
                                                               : fallbackKeyAccount()));
    return text;
}

QString ETOrderTxtBuilder::customerSection()
{
    struct Field
    {
        const char *key;
        const char *field;
        bool optional;
    };
    // The rows stand in the order in which the lines are written. An optional field without a
    // value loses its whole line, while the others are written even when empty. The null field
    // name marks the country code, which is worked out by orderTxtIsoCountry instead of being read
    // under one name.
    static const Field fields[] = {
        {"TITLE", "title", true},        {"SALUTATION", "salutation", true},
        {"NAME", "lastname", false},     {"FIRSTNAME", "firstname", false},
        {"PHONE", "phone", true},        {"FAX", "fax", true},
        {"EMAIL", "email", true},        {"STREET", "street", false},
        {"ZIP", "zip", false},           {"CITYPART", "city_part", true},
        {"CITY", "city", false},         {"STATEPROVINCE", "state_province", true},
        {"COUNTRY", "country", false},   {"ISOCOUNTRY", nullptr, true},
        {"COMPANYNAME", "company_name", false},
    };
    const ETCustomer *customer = ETCustomer::instance();
    QString text = QStringLiteral("[CUSTOMER]\n(CUSTOMERA)\n");
    text += orderTxtLine(QStringLiteral("DELIVERY"), QStringLiteral("10"));
    for (const Field &field : fields) {
        const QString value = field.field ? customer->value(QLatin1String(field.field)) : orderTxtIsoCountry(customer);
        // A value of control characters only is as good as empty.
        if (field.optional && orderTextValue(value).isEmpty())
            continue;
        text += orderTxtLine(QLatin1String(field.key), value);
    }
    text += QLatin1Char('\n');
    return text;
}

QString ETOrderTxtBuilder::paymentSection()
{
    QString text = QStringLiteral("[PAYMENT]\n");
    text += orderTxtLine(QStringLiteral("METHOD"), QStringLiteral("RE"));
    text += orderTxtLine(QStringLiteral("STATUS"), QStringLiteral("00"));
    // simplified also turns line breaks inside the code into single spaces, so the voucher stays
    // on one line. The test below uses the cleaned value, so that a code of control characters
    // alone does not open a voucher block.
    const QString coupon = ETCustomer::instance()->value(QStringLiteral("pseudo_coupon")).simplified();
    if (!orderTextValue(coupon).isEmpty()) {
        text += QStringLiteral("(VOUCHER)\n");
        text += orderTxtLine(QStringLiteral("VOUCHERID"), coupon);
    }
    text += QLatin1Char('\n');
    return text;
}

QString ETOrderTxtBuilder::productSection()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    // The default key account's order becomes the current one before the delivery type is read,
    // and stays so until orderItemsText moves on.
    basket->setCurrentOrder(ETKeyAccountManager::instance()->defaultKeyAccount());
    QString text = QStringLiteral("[PRODUCT]\n[CUSTSHIP]\n");
    // Delivery type 0 is written as method 3, every other type as method 0.
    text += orderTxtLine(QStringLiteral("METHOD"), basket->deliveryType() == 0 ? QStringLiteral("3") : QStringLiteral("0"));
    text += orderTxtLine(QStringLiteral("TRANSFERDESCRIPTION"),
                         //: Diese Zeichenkette erscheint auf der Rechnung!
                         tr("Bearbeitungspauschale"));
    return text;
}

QString ETOrderTxtBuilder::photoIndexSection()
{
    const ETOrderGroup *basket = ETOrderGroup::instance();
    // The item types are passed as one bit mask, 1 | 32 = 33. If the basket has none of them, the
    // heading is left out too. Otherwise the section starts with its own blank line, because
    // productSection ends without one.
    if (!basket->hasItemsOfTypes(1 | 32))
        return QString();
    return QStringLiteral("\n[PHOTOINDEX]\n") + orderTxtLine(QStringLiteral("SUBJECTLINE"), basket->title())
        + QLatin1Char('\n');
}

QString ETOrderTxtBuilder::orderItemsText()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    QString text;
    // The blocks follow the key account manager's list and not the basket's order, so an order is
    // written only if its key account is in that list.
    for (const int keyAccountId : ETKeyAccountManager::instance()->keyAccountIds()) {
        ETOrder *order = basket->orderForKeyAccount(keyAccountId);
        if (!order)
            continue;
        // Set before the lines are written, so that whatever a line looks up through the basket's
        // current order belongs to its own order.
        basket->setCurrentOrder(keyAccountId);
        for (ETOrderItem *item : order->orderItems()) {
            // The lines of the DVD jobs come in through append, so writing the item here as well
            // would list it twice.
            if (dynamic_cast<ETProductImageDVD *>(item->product()))
                continue;
            text += orderItemText(item);
        }
    }
    text += QLatin1Char('\n');
    return text;
}

QString ETOrderTxtBuilder::orderItemText(ETOrderItem *item)
{
    // A line with an amount of 0 stays in the basket but leaves no trace in the text.
    if (!item || item->amount() == 0)
        return QString();
    return item->toOrderTxt();
}

QByteArray ETOrderTxtBuilder::fileBytes(const QString &text)
{
    QString crlf = text;
    // Existing CR LF pairs are reduced first. Otherwise the second step would turn "a\r\nb" into
    // "a\r\r\nb"; this way it comes out unchanged, and "a\nb" becomes "a\r\nb".
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return crlf.toUtf8();
}

bool ETOrderTxtBuilder::writeFile(const QString &text, const QString &path, QString *errorText)
{
    return ETFileHandler().writeFile(QFileInfo(path), fileBytes(text), errorText);
}
