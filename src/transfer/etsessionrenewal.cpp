#include "transfer/etsessionrenewal.h"

#include "catalog/etkeyaccountmanager.h"
#include "core/etlogging.h"
#include "order/etcustomer.h"
#include "transfer/etnetworkingaction.h"
#include "transfer/etnetworkingerror.h"
#include "transfer/etnetworkingfactory.h"

#include <QDebug>

#include <memory>

namespace {

// "Falscher Benutzername oder falsches Passwort".
constexpr int wrongLoginCode = 2;

ETSessionRenewal::SignOnHook &sessionRenewalSignOnHook()
{
    static ETSessionRenewal::SignOnHook hook;
    return hook;
}

} // namespace

ETSessionRenewal::Outcome ETSessionRenewal::renew(int keyAccount, bool signOn, ETNetworkingAnswer *failure,
                                                  const QString &controllerUrl)
{
    ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    const ETCustomer *customer = ETCustomer::instance();
    const QString email = customer->value(QStringLiteral("email"));
    const QString password = customer->value(QStringLiteral("password"));
    if (signOn && (email.isEmpty() || password.isEmpty())) {
        qCWarning(lumoTransfer).noquote()
            << QStringLiteral("The server no longer knows the session of key account %1, and there is no login to "
                              "sign on again with")
                   .arg(keyAccount);
        return Outcome::SignOnNeeded;
    }
    qCWarning(lumoTransfer).noquote()
        << QStringLiteral("The server no longer knows the session of key account %1: a new one is opened").arg(keyAccount);
    // The request for it is sent only when the key account holds no session.
    manager->clearSessionId(keyAccount);
    const auto failed = [failure](const ETNetworkingAnswer &answer) {
        // A new session refused at once is told in the customer's words.
        if (failure)
            *failure = answer.errorCode() == ETNetworkingError::invalidSessionCode
                ? ETNetworkingAnswer(ETNetworkingError::sessionNotRenewedCode)
                : answer;
        return Outcome::Failed;
    };
    const std::unique_ptr<ETNetworkingAction> session(ETNetworkingFactory::createSessionAction(keyAccount));
    session->setControllerUrl(controllerUrl);
    const ETNetworkingAnswer opened = session->execute();
    if (opened.hasError())
        return failed(opened);
    // An answer without an id opens nothing: what follows would be refused the same way.
    if (!manager->hasSession(keyAccount))
        return failed(ETNetworkingAnswer(ETNetworkingError::sessionNotRenewedCode));
    if (!signOn)
        return Outcome::Renewed;
    const std::unique_ptr<ETNetworkingAction> login(ETNetworkingFactory::createLoginAction(keyAccount, email, password));
    login->setControllerUrl(controllerUrl);
    const ETNetworkingAnswer signedOn = login->execute();
    if (signedOn.hasError()) {
        // A session the customer is not signed on to would only be refused what needs him:
        // the next try begins with a new one.
        manager->clearSessionId(keyAccount);
        if (signedOn.errorCode() == wrongLoginCode) {
            // Tried again at every step, the same password would only be refused again.
            qCWarning(lumoTransfer).noquote()
                << QStringLiteral("The server refused the login held for key account %1: the customer signs on "
                                  "himself")
                       .arg(keyAccount);
            ETCustomer::instance()->setValue(QStringLiteral("password"), QString());
            return Outcome::SignOnRefused;
        }
        return failed(signedOn);
    }
    return Outcome::Renewed;
}

void ETSessionRenewal::setSignOnHook(const SignOnHook &hook)
{
    sessionRenewalSignOnHook() = hook;
}

void ETSessionRenewal::askForSignOn(int keyAccount, Outcome why)
{
    if (sessionRenewalSignOnHook())
        sessionRenewalSignOnHook()(keyAccount, why);
}
