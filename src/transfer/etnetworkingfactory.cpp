/*
 * Builds network requests as objects and puts them in the order in which they have to run; nothing
 * is sent here. Most single creators pair a key account with a document that a temporary
 * ETOrderXMLBuilder writes on the spot, so stored time stamps and customer values are read when an
 * action is made, not when it runs. The list creators combine the single ones so that a step comes
 * after those it builds on, such as a session before its login. The class holds no data; it reads
 * the key account manager, the customer record and the application configuration.
 */
#include "transfer/etnetworkingfactory.h"

#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "order/etcustomer.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingaction.h"
#include "transfer/etorderxmlbuilder.h"
#include "transfer/etuploadresume.h"

ETNetworkingAction *ETNetworkingFactory::createServerChoiceAction(int keyAccount)
{
    // The kind of action is settled here: a server configured later does not change an action that
    // already exists.
    if (ETApplicationConfig::instance()->server().isEmpty())
        return new ETNetworkingActionLoadBalancing(keyAccount);
    return new ETNetworkingActionNoLoadBalancing(keyAccount);
}

ETNetworkingAction *ETNetworkingFactory::createSessionAction(int keyAccount)
{
    return new ETNetworkingActionSessionRequest(
        keyAccount, ETOrderXMLBuilder().sessionRequest(ETNetworking::protocolVersion(), keyAccount));
}

ETNetworkingAction *ETNetworkingFactory::createEndSessionAction(int keyAccount, bool normal)
{
    // 0 is resolved before anything else, because the session id and the controller are looked up
    // by the real key account. With a default of 7, a call with 0 ends the session of 7. The
    // session id used for the lookup is the one stored at this moment.
    const int id = keyAccount == 0 ? ETKeyAccountManager::instance()->defaultKeyAccount() : keyAccount;
    return new ETNetworkingActionEndSessionRequest(
        id, normal, ETUploadResume::sessionController(id, ETKeyAccountManager::instance()->sessionId(id)));
}

// The id is part of the file name, so the lists of several key accounts lie side by side: 12 gives
// "productlist.12.xml". 0 is not resolved here and would give "productlist.0.xml".
ETNetworkingAction *ETNetworkingFactory::createArticleListAction(int keyAccountId)
{
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    return new ETNetworkingActionListRequest(
        keyAccountId, QStringLiteral("articlelist_request"),
        ETOrderXMLBuilder().articleListRequest(manager->productListTimestamp(keyAccountId)),
        QStringLiteral("productlist.%1.xml").arg(keyAccountId),
        tr("Produktpreise aktualisieren (%1)...").arg(manager->typeName(keyAccountId)));
}

// The time stamp and the file are separate from those of the product list, so one of the two can
// be older than the other.
ETNetworkingAction *ETNetworkingFactory::createTransferListAction(int keyAccountId)
{
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    return new ETNetworkingActionListRequest(
        keyAccountId, QStringLiteral("transferlist_request"),
        ETOrderXMLBuilder().transferListRequest(manager->transferListTimestamp(keyAccountId)),
        QStringLiteral("transferlist.%1.xml").arg(keyAccountId),
        tr("Bearbeitungspreise aktualisieren (%1)...").arg(manager->typeName(keyAccountId)));
}

// The file name has no key account in it, so a request for a second key account names the same
// file again. No time stamp is passed either.
ETNetworkingAction *ETNetworkingFactory::createCountryListAction(int keyAccount)
{
    return new ETNetworkingActionListRequest(keyAccount, QStringLiteral("countrylist_request"),
                                             ETOrderXMLBuilder().countryListRequest(),
                                             QStringLiteral("countrylist.xml"), tr("Länderauswahl aktualisieren..."));
}

ETNetworkingAction *ETNetworkingFactory::createPaymentInfoAction(int keyAccount, bool temporary)
{
    // The temporary name lets a caller fetch the payment methods without naming the stored
    // "paymentinfo.xml" as the target.
    return new ETNetworkingActionListRequest(
        keyAccount, QStringLiteral("paymentinfo_request"), ETOrderXMLBuilder().paymentInfoRequest(),
        temporary ? QStringLiteral("paymentinfo_tmp.xml") : QStringLiteral("paymentinfo.xml"),
        tr("Bezahlweisen aktualisieren..."));
}

QList<ETNetworkingAction *> ETNetworkingFactory::createProductUpdateActions()
{
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    // One server choice serves the whole list. It is made for the default key account, which need
    // not be the first one in the loop.
    QList<ETNetworkingAction *> actions{createServerChoiceAction(manager->defaultKeyAccount())};
    bool first = true;
    // For the key accounts 3 and 5 the list has 11 actions: the server choice, six for 3 (session,
    // products, transfers, countries, payment, end) and four for 5. With no key accounts the
    // server choice stands alone.
    for (int id : manager->keyAccountIds()) {
        actions << createSessionAction(id) << createArticleListAction(id) << createTransferListAction(id);
        // Both files are shared by the key accounts, so they are asked for once, while the session
        // of the first one is open.
        if (first)
            actions << createCountryListAction(id) << createPaymentInfoAction(id, false);
        // The end comes before the session of the next key account, so a list run in order works
        // through one session at a time.
        actions << createEndSessionAction(id, true);
        first = false;
    }
    return actions;
}

ETNetworkingAction *ETNetworkingFactory::createCreditCardsAction(int keyAccount)
{
    return new ETNetworkingActionListRequest(keyAccount, QStringLiteral("creditcards_request"),
                                             ETOrderXMLBuilder().creditCardsRequest(),
                                             QStringLiteral("creditcards.xml"), tr("Kreditkartenliste aktualisieren..."));
}

ETNetworkingAction *ETNetworkingFactory::createLoginAction(int keyAccount, const QString &email,
                                                           const QString &password)
{
    return new ETNetworkingActionLogin(keyAccount, QStringLiteral("login_request"),
                                       ETOrderXMLBuilder().loginRequest(email, password));
}

ETNetworkingAction *ETNetworkingFactory::createCouponCheckAction(int keyAccount, const ETCoupon &coupon)
{
    // The code goes into the request and the whole coupon to the action. An empty code is not
    // caught here; the list creators test for it before they call.
    return new ETNetworkingActionCouponCheck(keyAccount, ETOrderXMLBuilder().couponCheckRequest(coupon.code()), coupon);
}

ETNetworkingAction *ETNetworkingFactory::createUserInfoAction(int keyAccount)
{
    return new ETNetworkingActionUserInfo(keyAccount);
}

ETNetworkingAction *ETNetworkingFactory::createAddressInfoAction(int keyAccount)
{
    return new ETNetworkingActionAddressInfo(keyAccount);
}

ETNetworkingAction *ETNetworkingFactory::createUserChangeAction(int keyAccount)
{
    // Master data, login data and favorite store share this action class and differ only in the
    // document they send.
    return new ETNetworkingActionUserChange(keyAccount, ETOrderXMLBuilder().userChangeRequest());
}

ETNetworkingAction *ETNetworkingFactory::createPasswordChangeAction(int keyAccount, bool changeEmail,
                                                                    bool changePassword, bool changeSecurity,
                                                                    const QString &email, const QString &password,
                                                                    const QString &securityQuestion,
                                                                    const QString &securityAnswer)
{
    // The flags travel together with all the values, so a caller can pass values for parts it does
    // not want changed and leave their flags false.
    return new ETNetworkingActionUserChange(
        keyAccount, ETOrderXMLBuilder().loginDataChangeRequest(changeEmail, changePassword, changeSecurity, email,
                                                               password, securityQuestion, securityAnswer));
}

ETNetworkingAction *ETNetworkingFactory::createStoreChangeAction(int keyAccount)
{
    return new ETNetworkingActionUserChange(keyAccount, ETOrderXMLBuilder().favoriteStoreChangeRequest());
}

ETNetworkingAction *ETNetworkingFactory::createLocationListAction(int keyAccount, const QString &zip)
{
    return new ETNetworkingActionLocationList(keyAccount, ETOrderXMLBuilder().locationListByZipRequest(zip));
}

ETNetworkingAction *ETNetworkingFactory::createLocationListByCityAction(int keyAccount, const QString &city)
{
    return new ETNetworkingActionLocationList(keyAccount, ETOrderXMLBuilder().locationListByCityRequest(city));
}

ETNetworkingAction *ETNetworkingFactory::createLocationListByIdAction(int keyAccount, const QString &locationId)
{
    return new ETNetworkingActionLocationList(keyAccount, ETOrderXMLBuilder().locationListByIdRequest(locationId));
}

ETNetworkingAction *ETNetworkingFactory::createSecurityQuestionAction(int keyAccount, const QString &login)
{
    auto *action = new ETNetworkingAction(keyAccount, QStringLiteral("secquestion_request"),
                                          ETOrderXMLBuilder().securityQuestionRequest(login),
                                          tr("Sicherheitsfrage abfragen..."));
    // The mark is set before the action is handed out, so a caller gets it complete.
    // createSecurityAnswerAction() makes the same class but leaves the mark as the constructor set
    // it.
    action->setOnlyAsks(true);
    return action;
}

ETNetworkingAction *ETNetworkingFactory::createSecurityAnswerAction(int keyAccount, const QString &login,
                                                                    const QString &answer)
{
    return new ETNetworkingAction(keyAccount, QStringLiteral("secanswer_request"),
                                  ETOrderXMLBuilder().securityAnswerRequest(login, answer), tr("Antwort prüfen..."));
}

ETNetworkingAction *ETNetworkingFactory::createCDOrderDeclarationAction(const QDir &cdFolder, int keyAccount,
                                                                        const QString &requestDocument)
{
    // The document comes from the caller and is passed on unchanged, so it has to be complete
    // before this call.
    return new ETNetworkingActionSendCDOrderDeclaration(cdFolder, keyAccount, QStringLiteral("cdorderdeclaration_request"),
                                                        requestDocument, tr("Auftrag anmelden..."));
}

QList<ETNetworkingAction *> ETNetworkingFactory::createPriceListActions(int keyAccountId)
{
    // Without this test 0 would produce requests for "productlist.0.xml" and "transferlist.0.xml".
    if (keyAccountId == 0)
        return {};
    return {createArticleListAction(keyAccountId), createTransferListAction(keyAccountId)};
}

QList<ETNetworkingAction *> ETNetworkingFactory::createSessionActions(int keyAccount, const ETCoupon &coupon)
{
    QList<ETNetworkingAction *> actions{createServerChoiceAction(keyAccount), createSessionAction(keyAccount)};
    // A coupon without a code adds nothing, and the list stays at two actions.
    if (!coupon.code().isEmpty())
        actions << createCouponCheckAction(keyAccount, coupon);
    return actions;
}

QList<ETNetworkingAction *> ETNetworkingFactory::createLoginActions(int keyAccount, const QString &email,
                                                                    const QString &password, const ETCoupon &coupon)
{
    QList<ETNetworkingAction *> actions{createServerChoiceAction(keyAccount), createSessionAction(keyAccount),
                                        createLoginAction(keyAccount, email, password)};
    // The check comes after the login because some coupons are refused to users who are not logged
    // in, which is what error code 50 reports.
    if (!coupon.code().isEmpty())
        actions << createCouponCheckAction(keyAccount, coupon);
    return actions;
}

QList<ETNetworkingAction *> ETNetworkingFactory::createRegistrationActions(int keyAccount)
{
    const ETCustomer *customer = ETCustomer::instance();
    // The account must exist before the login can succeed, so the order is fixed. Neither a server
    // choice nor a session is in this list; the caller has to see to both beforehand.
    return {new ETNetworkingActionUserAdd(keyAccount),
            createLoginAction(keyAccount, customer->value(QStringLiteral("email")),
                              customer->value(QStringLiteral("password")))};
}

QList<ETNetworkingAction *> ETNetworkingFactory::createAllLoginActions()
{
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const ETCustomer *customer = ETCustomer::instance();
    QList<ETNetworkingAction *> actions;
    // No server choice is put in front, unlike in createLoginActions(). If 3 has no session and 5
    // has one, the list is session, login, products and transfers for 3, then products and
    // transfers for 5.
    for (int id : manager->keyAccountIds()) {
        if (manager->sessionState(id) == 0)
            actions << createSessionAction(id)
                    << createLoginAction(id, customer->value(QStringLiteral("email")),
                                         customer->value(QStringLiteral("password")));
        // The price lists come after the login and are asked for in either case, so a key account
        // that is already signed on gets them too.
        actions << createPriceListActions(id);
    }
    return actions;
}

QList<ETNetworkingAction *> ETNetworkingFactory::createEndSessionActions(bool normal, const QList<int> &aborted)
{
    QList<ETNetworkingAction *> actions;
    // With normal true and 5 in aborted, key accounts 3 and 5 end as true and false; with normal
    // false both end as false. An aborted id without a session is ignored, because the loop runs
    // over the sessions and not over that list.
    for (int id : ETKeyAccountManager::instance()->keyAccountsWithSession())
        actions << createEndSessionAction(id, normal && !aborted.contains(id));
    return actions;
}
