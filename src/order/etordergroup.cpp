#include "order/etordergroup.h"

namespace {

ETOrderGroup *s_orderGroup = nullptr;

} // namespace

ETOrderGroup *ETOrderGroup::instance()
{
    if (!s_orderGroup)
        s_orderGroup = new ETOrderGroup;
    return s_orderGroup;
}

void ETOrderGroup::resetForTests()
{
    delete s_orderGroup;
    s_orderGroup = new ETOrderGroup;
}

void ETOrderGroup::setInputSource(int inputSource)
{
    if (inputSource == m_inputSource)
        return;
    m_inputSource = inputSource;
    emit inputSourceChanged(inputSource);
}

int ETOrderGroup::discountLevel(int keyAccountId) const
{
    Q_UNUSED(keyAccountId)
    return 0;
}
