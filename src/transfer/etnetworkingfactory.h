#pragma once

#include <QList>
#include <QObject>

class ETNetworkingAction;

// Makes the protocol actions with their request documents, and the ready-made action
// lists that are handed to the action runner. The caller owns what it gets. So far the
// actions and the list of the product update.
class ETNetworkingFactory : public QObject
{
    Q_OBJECT

public:
    // Key account 0 means the default key account.
    // The probe of the server list, or the server given with -S.
    static ETNetworkingAction *createServerChoiceAction(int keyAccount);
    static ETNetworkingAction *createSessionAction(int keyAccount);
    static ETNetworkingAction *createEndSessionAction(int keyAccount, bool normal);
    // "productlist.<id>.xml" and "transferlist.<id>.xml", asked with the stored list's time
    // stamp.
    static ETNetworkingAction *createArticleListAction(int keyAccountId);
    static ETNetworkingAction *createTransferListAction(int keyAccountId);
    static ETNetworkingAction *createCountryListAction(int keyAccount);
    // "paymentinfo_tmp.xml" when temporary, else "paymentinfo.xml".
    static ETNetworkingAction *createPaymentInfoAction(int keyAccount, bool temporary);

    // Server choice for the default key account; then per key account a session, its
    // product and transfer lists, for the first also the country list and the payment
    // information, and the end of the session.
    static QList<ETNetworkingAction *> createProductUpdateActions();
};
