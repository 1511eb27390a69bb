/*
 * Walks the input sources in ascending order and, within each, the payment codes, calling visit at
 * once for the allowed pairs.
 */
#include "catalog/etpricecheck.h"

#include "catalog/ettransferconfig.h"

namespace {

constexpr int LastInputSource = 2;
constexpr int LastPaymentCode = 12;

} // namespace

void forEachAllowedPayment(const std::function<void(int, int, const QString &)> &visit)
{
    const ETTransferConfig *config = ETTransferConfig::instance();
    // Three sources times thirteen codes make 39 tests; with nothing allowed, visit is not called.
    for (int inputSource = 0; inputSource <= LastInputSource; ++inputSource) {
        for (int code = 0; code <= LastPaymentCode; ++code) {
            if (!config->isPaymentAllowed(inputSource, code))
                continue;
            visit(inputSource, code,
                  QStringLiteral("Untersuche ") + ETTransferConfig::inputSourceName(inputSource) + QLatin1Char(' ')
                      + ETTransferConfig::paymentTypeName(code));
        }
    }
}
