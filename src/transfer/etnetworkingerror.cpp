#include "transfer/etnetworkingerror.h"

#include <QtGlobal>

#include <initializer_list>

namespace {

bool networkingCodeIn(int code, std::initializer_list<int> codes)
{
    for (int candidate : codes) {
        if (candidate == code)
            return true;
    }
    return false;
}

} // namespace

void ETNetworkingError::raise(int code)
{
    qDebug("ETNetworkingError::raise(%d)", code);
    m_code = code;
}

int ETNetworkingError::category(int code)
{
    if (networkingCodeIn(code, {0, 33, 49, 53, 85, 533}))
        return 0;
    if (networkingCodeIn(code, {1, 26, 27, 35, 511, 804, 999, 2001}))
        return 1;
    if (networkingCodeIn(code, {2, 5, 6, 70, 71, 72, 80, 88}) || (code >= 8 && code <= 16)
        || (code >= 37 && code <= 44))
        return 3;
    if (code >= 1000 && code <= 1004)
        return 4;
    if (networkingCodeIn(code, {1500, 3407, 5000}))
        return 5;
    if (networkingCodeIn(code, {28, 29, 61, 3005, 3006, 3007}))
        return 6;
    if ((code >= 501 && code <= 510) || (code >= 512 && code <= 520) || code == 531 || code >= 2000)
        return 7;
    return 2;
}
