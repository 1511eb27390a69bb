#pragma once

#include "core/etxmlconfig.h"

#include <QMap>
#include <QString>

// The payment configuration "paymentinfo.xml": which payment types the service accepts
// and whether online and order-CD orders can be priced at all.
//
// Input sources: 0 online, 1 order CD, 2 asynchronous. Payment codes: 0 outlet (picked up
// and paid at a store), 1 credit card, 2 debit, 3 bill, 12 external debit (13 is accepted
// without a name); every code but 0 goes with delivery by post.
class ETTransferConfig : public ETXMLConfig
{
public:
    // The program-wide configuration on "paymentinfo.xml"; never deleted.
    static ETTransferConfig *instance();
    // Test-only: the next instance() reads the file again, with all flags cleared.
    static void resetForTests();

    // With temporary set, the configuration of "paymentinfo_tmp.xml", the fetched copy the
    // payment screen reads. A missing file is replaced by "default.xml".
    explicit ETTransferConfig(bool temporary = false);

    void readPaymentList();

    bool isPaymentAllowed(int inputSource, int paymentCode) const;
    bool isStoreSelectionAllowed(int inputSource) const;
    bool isDeliveryPaymentAllowed(int inputSource) const;
    bool isPaymentChoiceNeeded(int inputSource) const;
    bool isPaymentListed(int paymentCode) const;
    // The accepted payment types by ascending code, with the names of the file.
    const QMap<int, QString> &paymentList() const { return m_paymentList; }

    // Fixed log names; empty for a code without name.
    static QString paymentTypeName(int code);
    static QString inputSourceName(int code);

    // Set by the price-list reader whenever it reads prices of that kind; never cleared.
    void setOnlinePricesRead() { m_onlinePrices = true; }
    void setCdPricesRead() { m_cdPrices = true; }
    void setDeliveryClass0Read() { m_deliveryClass0 = true; }
    void setDeliveryClass1Read() { m_deliveryClass1 = true; }
    bool hasOnlinePrices() const { return m_onlinePrices; }
    bool hasCdPrices() const { return m_cdPrices; }
    bool hasDeliveryClass0Prices() const { return m_deliveryClass0; }
    bool hasDeliveryClass1Prices() const { return m_deliveryClass1; }

private:
    bool m_onlinePrices = false;
    bool m_cdPrices = false;
    bool m_deliveryClass0 = false;
    bool m_deliveryClass1 = false;
    QMap<int, QString> m_paymentList;
};
