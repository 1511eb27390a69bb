/*
 * Turns program, customer and order data into the XML bodies of the order protocol. A request
 * starts in newDocument(), gets its session element and fields appended and leaves through text();
 * plainRequest(), textRequest() and plainRequestWithSession() cover the common shapes of that
 * path. The builder keeps no state: values come from the arguments or from shared instances such
 * as ETCustomer, ETKeyAccountManager and ETOrderGroup, read at the moment of the call, so these
 * must be filled beforehand. Elements appear in the order of the append calls, so moving a call
 * changes the document.
 */
#include "transfer/etorderxmlbuilder.h"

#include "catalog/etcoupon.h"
#include "catalog/etdiscountinfo.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etstore.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etversionconfig.h"
#include "core/etxmlhelpers.h"
#include "order/etcustomer.h"
#include "order/etcustomerdescription.h"
#include "order/etfotobookoptimizer.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"
#include "transfer/etnetworking.h"

#include <QDebug>

namespace {

// Card and bank data go only to a server that protects them; otherwise they are left out
// of the request, whatever screen or caller asked for it.
bool orderXmlBuilderWithholdsPayment(int deliveryType)
{
    // The answer depends on the delivery type. The callers below pass 1 for the card block, 2 for
    // the debit block and 12 for the external debit block, so one can be withheld while another is
    // written.
    if (ETNetworkingSettings::paymentTypeProtected(deliveryType))
        return false;
    qWarning("ETOrderXMLBuilder: card and bank data are left out: the order server is not reached over https with "
             "its certificate checked");
    // True makes the caller return before it creates its element, so a withheld block leaves no
    // empty cc_info or debit_info behind.
    return true;
}

} // namespace

// A null value drops the attribute, but an empty one that is not null is still written. An empty
// name drops it as well, whatever the value.
QDomDocument ETOrderXMLBuilder::newDocument(const QString &root, const QString &attributeName,
                                            const QString &attributeValue)
{
    QDomDocument document;
    QDomElement element = document.createElement(root);
    if (!attributeName.isEmpty() && !attributeValue.isNull())
        element.setAttribute(attributeName, attributeValue);
    // createElement() alone does not put the element into the tree. QDom objects are handles to
    // shared nodes, so callers can fetch this root with documentElement() and append through it,
    // even when their handle is const.
    document.appendChild(element);
    return document;
}

// Appends at the end of the root, so the placeholder becomes the first child only when this runs
// before other elements are added.
void ETOrderXMLBuilder::appendOcsidPlaceholder(QDomDocument &document)
{
    appendTextElement(document, document.documentElement(), QStringLiteral("ocsid"), QString());
}

// Serves requests that consist of the root, at most one attribute and the session placeholder.
// Callers without an attribute pass two null strings, which newDocument() skips.
QString ETOrderXMLBuilder::plainRequest(const QString &root, const QString &attributeName,
                                        const QString &attributeValue)
{
    QDomDocument document = newDocument(root, attributeName, attributeValue);
    appendOcsidPlaceholder(document);
    return text(document);
}

QString ETOrderXMLBuilder::text(const QDomDocument &document)
{
    return document.toString(1);
}

QString ETOrderXMLBuilder::sessionRequest(const QString &serverProtocol, int keyAccount) const
{
    // Only 0 is replaced, by whatever defaultKeyAccount() returns; other numbers go into keyacc_id
    // unchanged.
    const int id = keyAccount == 0 ? ETKeyAccountManager::instance()->defaultKeyAccount() : keyAccount;
    QDomDocument document = newDocument(QStringLiteral("session_request"), QStringLiteral("add_server_timestamp"),
                                        QStringLiteral("yes"));
    const QDomElement root = document.documentElement();
    const ETApplicationConfig *config = ETApplicationConfig::instance();
    appendIntElement(document, root, QStringLiteral("keyacc_id"), id);
    appendTextElement(document, root, QStringLiteral("client_name"), config->programName());
    appendTextElement(document, root, QStringLiteral("client_version"), ETVersionConfig::instance()->version());
    appendTextElement(document, root, QStringLiteral("client_id"), config->clientId());
    appendTextElement(document, root, QStringLiteral("server_protocol"), serverProtocol);
    // The returned handle is the parent of the two values below, which therefore land inside
    // statistics and not directly under the root.
    const QDomElement statistics = appendChildElement(document, root, QStringLiteral("statistics"));
    const ETConfigGeneral *general = ETConfigGeneral::instance();
    appendTextElement(document, statistics, QStringLiteral("software_source"), general->softwareSource);
    appendTextElement(document, statistics, QStringLiteral("distribution_channel"), general->distributionChannel);
    return text(document);
}

QString ETOrderXMLBuilder::endSessionRequest(const QString &mode) const
{
    // A null mode would drop the attribute in newDocument() and leave a bare request with the
    // placeholder.
    return plainRequest(QStringLiteral("endsession_request"), QStringLiteral("mode"), mode);
}

// Carries neither a session element nor a key account, so it can be built without asking
// ETKeyAccountManager.
QString ETOrderXMLBuilder::zaro2Request(const QString &serverProtocol) const
{
    QDomDocument document = newDocument(QStringLiteral("zaro2_request"));
    const QDomElement root = document.documentElement();
    appendTextElement(document, root, QStringLiteral("client_name"), ETApplicationConfig::instance()->programName());
    appendTextElement(document, root, QStringLiteral("client_version"), ETVersionConfig::instance()->version());
    appendTextElement(document, root, QStringLiteral("server_protocol"), serverProtocol);
    return text(document);
}

QString ETOrderXMLBuilder::countryListRequest() const
{
    return plainRequest(QStringLiteral("countrylist_request"), QStringLiteral("zip_pattern"), QStringLiteral("yes"));
}

QString ETOrderXMLBuilder::paymentInfoRequest() const
{
    return plainRequest(QStringLiteral("paymentinfo_request"), QString(), QString());
}

QString ETOrderXMLBuilder::articleListRequest(const QString &timestamp) const
{
    QDomDocument document = newDocument(QStringLiteral("articlelist_request"), QStringLiteral("advanced"),
                                        QStringLiteral("yes"));
    QDomElement root = document.documentElement();
    // newDocument() takes a single attribute, so further ones are set on the root handle. The
    // handle shares its node with the document, which is why text() sees them.
    root.setAttribute(QStringLiteral("nonprint"), QStringLiteral("yes"));
    // For an empty stamp the attribute is left out altogether and not sent with an empty value.
    if (!timestamp.isEmpty())
        root.setAttribute(QStringLiteral("timestamp"), timestamp);
    appendOcsidPlaceholder(document);
    return text(document);
}

QString ETOrderXMLBuilder::transferListRequest(const QString &timestamp) const
{
    QDomDocument document = newDocument(QStringLiteral("transferlist_request"));
    QDomElement root = document.documentElement();
    // An empty stamp is left out as in articleListRequest(), while discountWanted is sent either
    // way.
    if (!timestamp.isEmpty())
        root.setAttribute(QStringLiteral("timestamp"), timestamp);
    root.setAttribute(QStringLiteral("discountWanted"), QStringLiteral("yes"));
    appendOcsidPlaceholder(document);
    return text(document);
}

QString ETOrderXMLBuilder::versionRequest() const
{
    QDomDocument document = newDocument(QStringLiteral("version_request"));
    QDomElement root = document.documentElement();
    const ETApplicationConfig *config = ETApplicationConfig::instance();
    // Name, id and version are attributes of client here, whereas sessionRequest() writes them as
    // text elements under the root.
    QDomElement client = appendChildElement(document, root, QStringLiteral("client"));
    client.setAttribute(QStringLiteral("name"), config->programName());
    // The server knows the program by this fixed id, not by the configured client id.
    client.setAttribute(QStringLiteral("id"), QStringLiteral("41"));
    client.setAttribute(QStringLiteral("version"), ETVersionConfig::instance()->version());
    appendIntElement(document, root, QStringLiteral("keyacc_id"), ETKeyAccountManager::instance()->defaultKeyAccount());
    appendTextElement(document, root, QStringLiteral("os"), QStringLiteral("linux"));
    return text(document);
}

QString ETOrderXMLBuilder::requestWithSessionId(const QString &root, const QString &attributeName,
                                                const QString &attributeValue, const QString &sessionId)
{
    // The result has the same shape as that of plainRequestWithSession(), and only the source of
    // the id differs. A change to the layout of one has to be made in the other too.
    QDomDocument document = newDocument(root, attributeName, attributeValue);
    appendTextElement(document, document.documentElement(), QStringLiteral("ocsid"), sessionId);
    return text(document);
}

QString ETOrderXMLBuilder::plainRequestWithSession(int keyAccount, const QString &root, const QString &attributeName,
                                                   const QString &attributeValue)
{
    QDomDocument document = newDocument(root, attributeName, attributeValue);
    appendOcsid(document, keyAccount);
    return text(document);
}

void ETOrderXMLBuilder::appendOcsid(QDomDocument &document, int keyAccount)
{
    // 0 stands for the default key account, as in sessionRequest(). The resolved id serves both
    // the check and the lookup below, so they ask about the same account.
    const int id = keyAccount == 0 ? ETKeyAccountManager::instance()->defaultKeyAccount() : keyAccount;
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    // Text set through the DOM is escaped when written: an id with markup stays text.
    appendTextElement(document, document.documentElement(), QStringLiteral("ocsid"),
                      manager->hasSession(id) ? manager->sessionId(id) : QString());
}

QString ETOrderXMLBuilder::textRequest(const QString &root, const QStringList &names, const QStringList &values)
{
    QDomDocument document = newDocument(root);
    appendOcsidPlaceholder(document);
    const QDomElement element = document.documentElement();
    // Name and value are paired by index, and the loop stops at the shorter list: three names with
    // two values give two elements. The double bound also keeps at() within range, which it
    // requires.
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
        appendTextElement(document, element, names.at(i), values.at(i));
    return text(document);
}

QString ETOrderXMLBuilder::endSessionRequestForKeyAccount(int keyAccount, const QString &mode) const
{
    return plainRequestWithSession(keyAccount, QStringLiteral("endsession_request"), QStringLiteral("mode"), mode);
}

QString ETOrderXMLBuilder::configRequest() const
{
    return plainRequest(QStringLiteral("config_request"), QString(), QString());
}

QString ETOrderXMLBuilder::loginRequest(const QString &login, const QString &password) const
{
    // textRequest() writes the names as they are and does not use xmlFieldName(), so the protocol
    // form "pwd" has to be given here.
    return textRequest(QStringLiteral("login_request"), {QStringLiteral("login"), QStringLiteral("pwd")},
                       {login, password});
}

QString ETOrderXMLBuilder::couponCheckRequest(const QString &couponCode) const
{
    // textRequest() gives its root no attribute, so this request is put together step by step, in
    // the same order of root, placeholder and field.
    QDomDocument document = newDocument(QStringLiteral("couponcheck_request"), QStringLiteral("condition"),
                                        QStringLiteral("yes"));
    appendOcsidPlaceholder(document);
    appendTextElement(document, document.documentElement(), QStringLiteral("couponid"), couponCode);
    return text(document);
}

QString ETOrderXMLBuilder::addressInfoRequest() const
{
    return plainRequest(QStringLiteral("addressinfo_request"), QString(), QString());
}

QString ETOrderXMLBuilder::userInfoRequest() const
{
    return plainRequest(QStringLiteral("userinfo_request"), QString(), QString());
}

QString ETOrderXMLBuilder::securityQuestionRequest(const QString &login) const
{
    return textRequest(QStringLiteral("secquestion_request"), {QStringLiteral("login")}, {login});
}

QString ETOrderXMLBuilder::securityAnswerRequest(const QString &login, const QString &answer) const
{
    // The login is sent again with the answer, so this request does not lean on the one built by
    // securityQuestionRequest().
    return textRequest(QStringLiteral("secanswer_request"), {QStringLiteral("login"), QStringLiteral("sec_answer")},
                       {login, answer});
}

QString ETOrderXMLBuilder::creditCardsRequest() const
{
    return plainRequest(QStringLiteral("creditcards_request"), QStringLiteral("additional_fields"),
                        QStringLiteral("yes"));
}

QString ETOrderXMLBuilder::locationListByZipRequest(const QString &zip) const
{
    // The three location requests have the same root; only the single child, zip, city or loc_id,
    // tells which search is wanted.
    return textRequest(QStringLiteral("locationlist_request"), {QStringLiteral("zip")}, {zip});
}

QString ETOrderXMLBuilder::locationListByCityRequest(const QString &city) const
{
    return textRequest(QStringLiteral("locationlist_request"), {QStringLiteral("city")}, {city});
}

QString ETOrderXMLBuilder::locationListByIdRequest(const QString &locationId) const
{
    return textRequest(QStringLiteral("locationlist_request"), {QStringLiteral("loc_id")}, {locationId});
}

QString ETOrderXMLBuilder::xmlFieldName(const QString &key)
{
    // Filled on the first call and only read after that. The keys are field names of ETCustomer,
    // the values are element names of the protocol.
    static const QHash<QString, QString> names = {
        {QStringLiteral("password"), QStringLiteral("pwd")},
        {QStringLiteral("securityQ"), QStringLiteral("sec_question")},
        {QStringLiteral("securityA"), QStringLiteral("sec_answer")},
        {QStringLiteral("cardowner"), QStringLiteral("cc_holder")},
        {QStringLiteral("cardnumber"), QStringLiteral("cc_number")},
        {QStringLiteral("account"), QStringLiteral("debit_account_number")},
        {QStringLiteral("accountowner"), QStringLiteral("debit_holder")},
        {QStringLiteral("bankleitzahl"), QStringLiteral("debit_bankcode")},
        {QStringLiteral("bankname"), QStringLiteral("debit_bankname")},
        {QStringLiteral("cardvalidationcode"), QStringLiteral("cc_validation_code")},
        {QStringLiteral("cardissuernumber"), QStringLiteral("cc_issuer_number")},
    };
    // An unlisted key is its own element name: "cardnumber" becomes "cc_number", while "country"
    // stays "country". A new customer field needs an entry only when the two names differ.
    return names.value(key, key);
}

void ETOrderXMLBuilder::appendCustomerField(QDomDocument &document, const QDomElement &parent, const QString &key)
{
    appendCustomerFieldAs(document, parent, key, key);
}

void ETOrderXMLBuilder::appendCustomerFieldAs(QDomDocument &document, const QDomElement &parent, const QString &name,
                                              const QString &valueKey)
{
    // Only the element name goes through the map; valueKey is looked up in ETCustomer as it is.
    // With the name "account" and a different valueKey, debit_account_number holds the value of
    // that other field.
    appendTextElement(document, parent, xmlFieldName(name), ETCustomer::instance()->value(valueKey));
}

QDomDocument ETOrderXMLBuilder::userDataDocument(const QString &root) const
{
    QDomDocument document = newDocument(root);
    appendOcsidPlaceholder(document);
    const QDomElement element = document.documentElement();
    // The root name doubles as the switch between registration and change, so any root other than
    // "useradd_request", even a misspelt one, gets the fields of a change.
    const bool registration = root == QLatin1String("useradd_request");
    // The elements follow the order of accountKeys(), so a key added or moved there changes both
    // user data requests.
    for (const QString &key : ETCustomerDescription::accountKeys()) {
        // A changed address travels in loginDataChangeRequest() instead, which sends it only when
        // its flag is set.
        if (key == QLatin1String("email") && !registration)
            continue;
        if (key == QLatin1String("accept_news_letter") && registration)
            continue;
        appendCustomerField(document, element, key);
        if (key == QLatin1String("country"))
            appendTextElement(document, element, QStringLiteral("iso_country"), ETCustomer::instance()->isoCountry());
    }
    return document;
}

QString ETOrderXMLBuilder::userAddRequest() const
{
    QDomDocument document = userDataDocument(QStringLiteral("useradd_request"));
    const QDomElement root = document.documentElement();
    // These four are written without a value. They are added after the loop of userDataDocument()
    // and so stand behind the account fields; userChangeRequest() does not send them.
    for (const char *name : {"customer_card", "fax", "imei", "favorite_loc_id"})
        appendTextElement(document, root, QString::fromLatin1(name), QString());
    return text(document);
}

QString ETOrderXMLBuilder::userChangeRequest() const
{
    return text(userDataDocument(QStringLiteral("userchange_request")));
}

QString ETOrderXMLBuilder::favoriteStoreChangeRequest() const
{
    // Shares its root with userChangeRequest() but names one field, so the rest of the customer
    // record is not sent along.
    return textRequest(QStringLiteral("userchange_request"), {QStringLiteral("favorite_loc_id")},
                       {ETCustomer::instance()->value(QStringLiteral("favorite_loc_id"))});
}

QString ETOrderXMLBuilder::loginDataChangeRequest(bool changeEmail, bool changePassword, bool changeSecurity,
                                                  const QString &email, const QString &password,
                                                  const QString &securityQuestion, const QString &securityAnswer) const
{
    QStringList names;
    QStringList values;
    // Each branch adds as many values as names and in the same order, because textRequest() pairs
    // them by index. With changeEmail and changeSecurity set, the names are email, sec_question
    // and sec_answer at 0, 1 and 2, and the values must stand at the same places.
    if (changeEmail) {
        names << QStringLiteral("email");
        values << email;
    }
    if (changePassword) {
        names << QStringLiteral("pwd");
        values << password;
    }
    if (changeSecurity) {
        names << QStringLiteral("sec_question") << QStringLiteral("sec_answer");
        values << securityQuestion << securityAnswer;
    }
    return textRequest(QStringLiteral("userchange_request"), names, values);
}

QString ETOrderXMLBuilder::creditCardUpdateRequest() const
{
    QDomDocument document = newDocument(QStringLiteral("creditcard_update_request"));
    appendOcsidPlaceholder(document);
    // When card data are withheld this call adds nothing, and the returned document holds only the
    // placeholder.
    appendCreditCardInfo(document, document.documentElement());
    return text(document);
}

QString ETOrderXMLBuilder::debitUpdateRequest() const
{
    QDomDocument document = newDocument(QStringLiteral("debit_update_request"));
    appendOcsidPlaceholder(document);
    // As with the card request, withheld bank data leave a document with the placeholder alone.
    appendDebitInfo(document, document.documentElement());
    return text(document);
}

void ETOrderXMLBuilder::appendCreditCardInfo(QDomDocument &document, const QDomElement &parent)
{
    // 1 is the delivery type for which declaration() writes this block, so a card update is judged
    // by the same rule as an order paid by card.
    if (orderXmlBuilderWithholdsPayment(1))
        return;
    const ETCustomer *customer = ETCustomer::instance();
    const QDomElement info = appendChildElement(document, parent, QStringLiteral("cc_info"));
    // xmlFieldName() has no entry for "cardtype" and would return it unchanged, so the element
    // name is given directly.
    appendTextElement(document, info, QStringLiteral("cc_brand"), customer->value(QStringLiteral("cardtype")));
    appendCustomerField(document, info, QStringLiteral("cardowner"));
    appendCustomerField(document, info, QStringLiteral("cardnumber"));
    const QString validUntil = customer->value(QStringLiteral("validuntil"));
    // The date is split at its first slash: "05/27" gives slash = 2, month "05" and year "27".
    // Without a slash indexOf() returns -1 and both elements take the whole text, so an empty
    // field gives two empty elements.
    const qsizetype slash = validUntil.indexOf(QLatin1Char('/'));
    appendTextElement(document, info, QStringLiteral("cc_valid_month"), slash < 0 ? validUntil : validUntil.left(slash));
    appendTextElement(document, info, QStringLiteral("cc_valid_year"), slash < 0 ? validUntil : validUntil.mid(slash + 1));
    appendCustomerField(document, info, QStringLiteral("cardvalidationcode"));
    // The issuer number is left out when empty, whereas the validation code above is written in
    // either case.
    if (!customer->value(QStringLiteral("cardissuernumber")).isEmpty())
        appendCustomerField(document, info, QStringLiteral("cardissuernumber"));
}

void ETOrderXMLBuilder::appendDebitInfo(QDomDocument &document, const QDomElement &parent)
{
    if (orderXmlBuilderWithholdsPayment(2))
        return;
    const QDomElement info = appendChildElement(document, parent, QStringLiteral("debit_info"));
    // xmlFieldName() turns these keys into debit_holder, debit_bankname, debit_bankcode and
    // debit_account_number, written in this order.
    for (const char *key : {"accountowner", "bankname", "bankleitzahl", "account"})
        appendCustomerField(document, info, QString::fromLatin1(key));
}

void ETOrderXMLBuilder::appendExternalDebitInfo(QDomDocument &document, const QDomElement &parent)
{
    // Type 12 is checked here, and appendDebitInfo() then applies its own check for type 2, so
    // both have to pass before bank data are written.
    if (orderXmlBuilderWithholdsPayment(12))
        return;
    appendDebitInfo(document, parent);
    // appendDebitInfo() returns no handle, so its block is fetched back from the parent. It was
    // appended at the end, so the last debit_info is the new one even if the parent already held
    // another.
    const QDomElement info = parent.lastChildElement(QStringLiteral("debit_info"));
    const ETCustomer *customer = ETCustomer::instance();
    // These come from the customer's own address fields and not from the shipping address. They
    // extend the same debit_info and do not form a block of their own.
    appendTextElement(document, info, QStringLiteral("external_debit_zipcode"), customer->value(QStringLiteral("zip")));
    appendTextElement(document, info, QStringLiteral("external_debit_city"), customer->value(QStringLiteral("city")));
    appendTextElement(document, info, QStringLiteral("external_debit_street_and_housenumber"),
                      customer->value(QStringLiteral("street")));
}

void ETOrderXMLBuilder::appendCoupon(QDomDocument &document, const QDomElement &parent, const ETCoupon &coupon)
{
    // Both elements are left out together, so a caller such as declaration() can pass the order's
    // coupon without testing it first.
    if (!coupon.isValid())
        return;
    appendTextElement(document, parent, QStringLiteral("couponid"), coupon.code());
    appendTextElement(document, parent, QStringLiteral("campaign_no"), coupon.campaignNumber());
}

void ETOrderXMLBuilder::appendShippingAddress(QDomDocument &document, const QDomElement &parent)
{
    // The element is attached first and filled afterwards; the customer writes through the handle,
    // so the changes reach the document.
    QDomElement address = appendChildElement(document, parent, QStringLiteral("shipping_address"));
    ETCustomer::instance()->writeShippingAddress(document, address);
}

QString ETOrderXMLBuilder::orderFinishRequest(int keyAccount) const
{
    return plainRequestWithSession(keyAccount, QStringLiteral("orderfinish_request"), QStringLiteral("mode"),
                                   QStringLiteral("normal"));
}

QString ETOrderXMLBuilder::uploadControlRequest(int keyAccount, const QString &action) const
{
    return plainRequestWithSession(keyAccount, QStringLiteral("uploadctrl_request"), QStringLiteral("action"), action);
}

QString ETOrderXMLBuilder::orderDeclarationRequest(ETFotoBookOptimizer *preparation, ETOrder *order) const
{
    return declaration(preparation, order, false);
}

QString ETOrderXMLBuilder::cdOrderDeclarationRequest(ETFotoBookOptimizer *preparation, ETOrder *order) const
{
    return declaration(preparation, order, true);
}

// Both kinds of declaration take this path; forCD changes the root name, adds ordertxt and drops
// the title. The order must not be null, since it is used at once, while preparation may be.
QString ETOrderXMLBuilder::declaration(ETFotoBookOptimizer *preparation, ETOrder *order, bool forCD)
{
    // Runs before anything is read from the order, so that key account, transfer level, coupon,
    // product types and items below all reflect its state after the update.
    order->update();
    const ETOrderGroup *group = ETOrderGroup::instance();
    const ETCustomer *customer = ETCustomer::instance();
    const int inputSource = group->inputSource();
    const int deliveryType = group->deliveryType();
    // Another shipping address is considered only for input source 0 together with the three
    // delivery types that also get a payment block at the end. For delivery type 0 the customer's
    // shipping mode has no effect.
    const bool shippingAllowed = inputSource == 0 && (deliveryType == 1 || deliveryType == 2 || deliveryType == 12);
    const int shippingMode = customer->shippingAddressMode();

    QDomDocument document = newDocument(forCD ? QStringLiteral("cdorderdeclaration_request")
                                              : QStringLiteral("orderdeclaration_request"));
    QDomElement root = document.documentElement();
    // Mode 2 is expressed by this attribute alone, mode 1 by a shipping_address element further
    // down. The two exclude each other, and any other mode writes neither.
    if (shippingAllowed && shippingMode == 2)
        root.setAttribute(QStringLiteral("use_existing_shipping_address"), QStringLiteral("yes"));
    if (forCD)
        root.setAttribute(QStringLiteral("ordertxt"), QStringLiteral("yes"));

    // Added before any other child, so the session id stands first, as in the other requests.
    appendOcsid(document, order->keyAccountId());
    // Input source and delivery type are reduced to 0 or 1 in these two elements; the full
    // delivery type follows in payment_id. Delivery type 12 thus gives delivery_type 1 and
    // payment_id 12.
    appendIntElement(document, root, QStringLiteral("input_source"), inputSource == 0 ? 0 : 1);
    appendIntElement(document, root, QStringLiteral("delivery_type"), deliveryType == 0 ? 0 : 1);
    appendIntElement(document, root, QStringLiteral("loc_id"),
                     ETStore::idForText(ETStore::stores(), ETStore::selectedStoreName()));
    const ETDiscountInfo *fees = ETKeyAccountManager::instance()->discountInfo(order->keyAccountId());
    const int transferLevel = order->transferLevel();
    // The lookup needs the unreduced input source and delivery type, not the 0 or 1 written above.
    // A key account without discount info gets -1.
    appendIntElement(document, root, QStringLiteral("transfer_id"),
                     fees ? fees->transferArtId(inputSource, deliveryType, transferLevel) : -1);
    appendIntElement(document, root, QStringLiteral("transfer_discount"), transferLevel);
    appendCoupon(document, root, order->coupon());
    appendIntElement(document, root, QStringLiteral("payment_id"), deliveryType);
    // The product types are a bit mask, and one of the bits 1 and 32 is enough: 34 (32 + 2) gets a
    // title, 6 (4 + 2) does not.
    if (!forCD && (order->productTypes() & (1 | 32)))
        appendTextElement(document, root, QStringLiteral("title"), group->title());
    if (shippingAllowed && shippingMode == 1)
        appendShippingAddress(document, root);

    // When the preparation run has an images job for this order, it writes the order's content in
    // place of the items. The null test comes first, so a declaration without a preparation run
    // falls through to the item loop.
    if (preparation && preparation->hasImagesJobForOrder(order)) {
        preparation->buildZARO(document, root);
    } else {
        // Counts only the items that are written, so the positions have no gaps: amounts 2, 0 and
        // 1 give position 0 to the first item and 1 to the third.
        int position = 0;
        for (const ETOrderItem *item : order->orderItems()) {
            if (item->amount() == 0)
                continue;
            item->buildZARO(document, root, position++);
        }
    }

    // Payment comes last and for a CD order too, as forCD is not asked here. Other delivery types
    // get no block, and each of the three methods may still withhold its own.
    if (deliveryType == 1)
        appendCreditCardInfo(document, root);
    else if (deliveryType == 2)
        appendDebitInfo(document, root);
    else if (deliveryType == 12)
        appendExternalDebitInfo(document, root);
    return text(document);
}
