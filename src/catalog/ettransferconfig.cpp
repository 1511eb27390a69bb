/*
 * Reads the accepted payment types from the XML configuration and answers which ways of paying an
 * order may offer. An order CD depends on the CD price flag alone; other sources need the online
 * price flag and the payment's code in the list. The list is filled during construction, while the
 * flags start cleared and are set from outside, so payments stay disallowed until prices of the
 * right kind were read.
 */
#include "catalog/ettransferconfig.h"

#include "core/etxmlhelpers.h"

namespace {

constexpr int OrderCd = 1;

ETTransferConfig *s_transferConfig = nullptr;

} // namespace

ETTransferConfig *ETTransferConfig::instance()
{
    if (!s_transferConfig)
        s_transferConfig = new ETTransferConfig(false);
    return s_transferConfig;
}

void ETTransferConfig::resetForTests()
{
    delete s_transferConfig;
    s_transferConfig = nullptr;
}

ETTransferConfig::ETTransferConfig(bool temporary)
    : ETXMLConfig(temporary ? QStringLiteral("paymentinfo_tmp.xml") : QStringLiteral("paymentinfo.xml"), true, true)
{
    readPaymentList();
}

void ETTransferConfig::readPaymentList()
{
    const QDomNode list = element(QStringLiteral("paymentlist"));
    // A null node has no child element, so without a payment list the loop does not run and the
    // map stays empty.
    for (QDomElement entry = list.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
        const QString name = childText(entry, QStringLiteral("name"));
        if (name.isEmpty())
            continue;
        const int code = childText(entry, QStringLiteral("id")).toInt();
        switch (code) {
        case 0: case 1: case 2: case 3: case 12: case 13:
            // When two entries share a code, the later name replaces the earlier one and the code
            // still counts once.
            m_paymentList.insert(code, name);
            break;
        default:
            break;
        }
    }
}

bool ETTransferConfig::isPaymentAllowed(int inputSource, int paymentCode) const
{
    // An order CD accepts code 0 only, and the list is not asked. Online with prices and the codes
    // 0 and 2 listed, code 2 is allowed and code 1 is not.
    if (inputSource == OrderCd)
        return paymentCode == 0 && m_cdPrices;
    return m_onlinePrices && isPaymentListed(paymentCode);
}

bool ETTransferConfig::isStoreSelectionAllowed(int inputSource) const
{
    if (inputSource == OrderCd)
        return m_cdPrices;
    // Picking up at a store is payment code 0, so that code has to be listed.
    return m_onlinePrices && isPaymentListed(0);
}

bool ETTransferConfig::isDeliveryPaymentAllowed(int inputSource) const
{
    if (inputSource == OrderCd)
        return false;
    return m_onlinePrices
        && (isPaymentListed(1) || isPaymentListed(2) || isPaymentListed(12) || isPaymentListed(3));
}

bool ETTransferConfig::isPaymentChoiceNeeded(int inputSource) const
{
    // With one type or none there is nothing to choose. The price flags play no part here.
    return inputSource != OrderCd && m_paymentList.size() > 1;
}

bool ETTransferConfig::isPaymentListed(int paymentCode) const
{
    return m_paymentList.contains(paymentCode);
}

QString ETTransferConfig::paymentTypeName(int code)
{
    switch (code) {
    case -1: return QStringLiteral("unknown");
    case 0: return QStringLiteral("outlet");
    case 1: return QStringLiteral("creditcard");
    case 2: return QStringLiteral("debit");
    case 3: return QStringLiteral("bill");
    case 12: return QStringLiteral("externaldebit");
    default: return QString();
    }
}

QString ETTransferConfig::inputSourceName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("net");
    case 1: return QStringLiteral("CD");
    case 2: return QStringLiteral("asynchron");
    default: return QString();
    }
}
