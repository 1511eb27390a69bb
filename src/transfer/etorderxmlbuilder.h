#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

class ETCoupon;
class ETFotoBookOptimizer;
class ETOrder;

// Writes the body of a request of the order protocol; the client puts the envelope in
// front of it. Each operation returns the document as text, indented by one blank per
// level. Documents that carry a session get the placeholder "<ocsid></ocsid>" as the
// root's first child; the sending action fills it in. The documents of the upload (order
// finish, upload control, end of session for a key account) carry the session id itself,
// set as element text, so that the serializer escapes it.
//
// The two order declarations ("orderdeclaration_request", "cdorderdeclaration_request") are
// written from the basket and its preparation run and come with them; they use
// appendCoupon(), appendShippingAddress() and the payment blocks below. The upload takes the
// finished declaration in ETUploadOrder::declaration, the CD order road hands it to
// ETNetworkingFactory::createCDOrderDeclarationAction().
class ETOrderXMLBuilder
{
public:
    // Root "session_request" with "add_server_timestamp"; the key account 0 means the
    // default key account. No session element.
    QString sessionRequest(const QString &serverProtocol, int keyAccount) const;
    QString endSessionRequest(const QString &mode) const;
    // With the key account's session id instead of the placeholder.
    QString endSessionRequestForKeyAccount(int keyAccount, const QString &mode) const;
    QString configRequest() const;
    QString loginRequest(const QString &login, const QString &password) const;
    QString couponCheckRequest(const QString &couponCode) const;
    QString addressInfoRequest() const;
    QString userInfoRequest() const;
    QString securityQuestionRequest(const QString &login) const;
    QString securityAnswerRequest(const QString &login, const QString &answer) const;
    QString creditCardsRequest() const;
    QString locationListByZipRequest(const QString &zip) const;
    QString locationListByCityRequest(const QString &city) const;
    QString locationListByIdRequest(const QString &locationId) const;

    // Customer data documents, from the customer record.
    QString userAddRequest() const;
    QString userChangeRequest() const;
    QString favoriteStoreChangeRequest() const;
    QString creditCardUpdateRequest() const;
    QString debitUpdateRequest() const;
    // Only what is to change, from the arguments; with all three flags false only "ocsid".
    QString loginDataChangeRequest(bool changeEmail, bool changePassword, bool changeSecurity, const QString &email,
                                   const QString &password, const QString &securityQuestion,
                                   const QString &securityAnswer) const;
    // Root, placeholder and the user data fields: "email" only for "useradd_request",
    // "accept_news_letter" only for the others, "iso_country" after "country".
    QDomDocument userDataDocument(const QString &root) const;

    // The declaration of one order of the basket after its preparation run, sent online
    // ("orderdeclaration_request") or announced for an order CD ("cdorderdeclaration_request",
    // which asks for the order text and carries no title). The session element holds the
    // session id of the order's key account.
    QString orderDeclarationRequest(ETFotoBookOptimizer *preparation, ETOrder *order) const;
    QString cdOrderDeclarationRequest(ETFotoBookOptimizer *preparation, ETOrder *order) const;

    // Documents of the upload: root "orderfinish_request" mode="normal", and
    // "uploadctrl_request" with the action ("start", "stop", "bulk_start", "bulk_stop");
    // both carry the key account's session id.
    QString orderFinishRequest(int keyAccount) const;
    QString uploadControlRequest(int keyAccount, const QString &action) const;
    // The same with a session id taken before (the upload thread reads no key account).
    static QString requestWithSessionId(const QString &root, const QString &attributeName,
                                        const QString &attributeValue, const QString &sessionId);

    // The element name of a customer field in the protocol; the key itself when the map
    // has none.
    static QString xmlFieldName(const QString &key);
    static void appendCustomerField(QDomDocument &document, const QDomElement &parent, const QString &key);
    static void appendCustomerFieldAs(QDomDocument &document, const QDomElement &parent, const QString &name,
                                      const QString &valueKey);
    // Payment blocks of the order declaration and the update requests; nothing while the
    // order server does not protect card and bank data (ETNetworkingSettings).
    static void appendCreditCardInfo(QDomDocument &document, const QDomElement &parent);
    static void appendDebitInfo(QDomDocument &document, const QDomElement &parent);
    static void appendExternalDebitInfo(QDomDocument &document, const QDomElement &parent);
    // "couponid" and "campaign_no" of a valid coupon; nothing for another.
    static void appendCoupon(QDomDocument &document, const QDomElement &parent, const ETCoupon &coupon);
    // "shipping_address" with the customer's shipping fields as attributes.
    static void appendShippingAddress(QDomDocument &document, const QDomElement &parent);
    // "ocsid" with the key account's session id; written like the placeholder without one.
    static void appendOcsid(QDomDocument &document, int keyAccount);
    QString zaro2Request(const QString &serverProtocol) const;
    QString countryListRequest() const;
    QString paymentInfoRequest() const;
    // The time stamp of the stored list, when not empty, lets the server answer 533.
    QString articleListRequest(const QString &timestamp) const;
    QString transferListRequest(const QString &timestamp) const;
    // Root "version_request": the client's name and version, the default key account and
    // the operating system. No session element.
    QString versionRequest() const;

private:
    static QString declaration(ETFotoBookOptimizer *preparation, ETOrder *order, bool forCD);
    // A document whose root has the name and, when the value is not null, the attribute.
    static QDomDocument newDocument(const QString &root, const QString &attributeName = QString(),
                                    const QString &attributeValue = QString());
    static void appendOcsidPlaceholder(QDomDocument &document);
    static QString plainRequest(const QString &root, const QString &attributeName, const QString &attributeValue);
    static QString plainRequestWithSession(int keyAccount, const QString &root, const QString &attributeName,
                                           const QString &attributeValue);
    // Root, then the placeholder, then one text element per name and value.
    static QString textRequest(const QString &root, const QStringList &names, const QStringList &values);
    static QString text(const QDomDocument &document);
};
