#pragma once

#include <QDir>
#include <QList>
#include <QObject>
#include <QString>

class ETCoupon;
class ETNetworkingAction;

// Makes the protocol actions with their request documents, and the ready-made action
// lists that are handed to the action runner. The caller owns what it gets.
class ETNetworkingFactory : public QObject
{
    Q_OBJECT

public:
    // Key account 0 means the default key account.
    // The probe of the server list, or the server given with -S.
    static ETNetworkingAction *createServerChoiceAction(int keyAccount);
    static ETNetworkingAction *createSessionAction(int keyAccount);
    // Where the session lives: the controller of the key account's kept upload when that
    // holds the session (ETUploadResume), else ServerURL.
    static ETNetworkingAction *createEndSessionAction(int keyAccount, bool normal);
    // "productlist.<id>.xml" and "transferlist.<id>.xml", asked with the stored list's time
    // stamp.
    static ETNetworkingAction *createArticleListAction(int keyAccountId);
    static ETNetworkingAction *createTransferListAction(int keyAccountId);
    static ETNetworkingAction *createCountryListAction(int keyAccount);
    // "paymentinfo_tmp.xml" when temporary, else "paymentinfo.xml".
    static ETNetworkingAction *createPaymentInfoAction(int keyAccount, bool temporary);
    static ETNetworkingAction *createCreditCardsAction(int keyAccount);
    static ETNetworkingAction *createLoginAction(int keyAccount, const QString &email, const QString &password);
    static ETNetworkingAction *createCouponCheckAction(int keyAccount, const ETCoupon &coupon);
    static ETNetworkingAction *createUserInfoAction(int keyAccount);
    static ETNetworkingAction *createAddressInfoAction(int keyAccount);
    static ETNetworkingAction *createUserChangeAction(int keyAccount);
    static ETNetworkingAction *createPasswordChangeAction(int keyAccount, bool changeEmail, bool changePassword,
                                                         bool changeSecurity, const QString &email,
                                                         const QString &password, const QString &securityQuestion,
                                                         const QString &securityAnswer);
    static ETNetworkingAction *createStoreChangeAction(int keyAccount);
    static ETNetworkingAction *createLocationListAction(int keyAccount, const QString &zip);
    static ETNetworkingAction *createLocationListByCityAction(int keyAccount, const QString &city);
    static ETNetworkingAction *createLocationListByIdAction(int keyAccount, const QString &locationId);
    static ETNetworkingAction *createSecurityQuestionAction(int keyAccount, const QString &login);
    static ETNetworkingAction *createSecurityAnswerAction(int keyAccount, const QString &login, const QString &answer);
    // The CD order declaration with its finished document (written from the basket),
    // answered into the CD folder.
    static ETNetworkingAction *createCDOrderDeclarationAction(const QDir &cdFolder, int keyAccount,
                                                              const QString &requestDocument);

    // Article and transfer list; empty for key account 0.
    static QList<ETNetworkingAction *> createPriceListActions(int keyAccountId);
    // Server choice, session, and the coupon check when the coupon has a code.
    static QList<ETNetworkingAction *> createSessionActions(int keyAccount, const ETCoupon &coupon);
    // Server choice, session, login, and the coupon check when the coupon has a code.
    static QList<ETNetworkingAction *> createLoginActions(int keyAccount, const QString &email, const QString &password,
                                                          const ETCoupon &coupon);
    // Registration of the customer record, then its login.
    static QList<ETNetworkingAction *> createRegistrationActions(int keyAccount);
    // Per key account: session and login when it has not signed on yet, then its price lists.
    static QList<ETNetworkingAction *> createAllLoginActions();
    // One end of session per key account with a live session; those of the aborted key
    // accounts end with "abort" whatever normal says.
    static QList<ETNetworkingAction *> createEndSessionActions(bool normal, const QList<int> &aborted = {});

    // Server choice for the default key account; then per key account a session, its
    // product and transfer lists, for the first also the country list and the payment
    // information, and the end of the session.
    static QList<ETNetworkingAction *> createProductUpdateActions();
};
