#include "order/etordergroup.h"

namespace {

ETOrderGroup *s_instance = nullptr;

} // namespace

ETOrderGroup *ETOrderGroup::instance()
{
    if (!s_instance)
        s_instance = new ETOrderGroup;
    return s_instance;
}

void ETOrderGroup::resetForTests()
{
    delete s_instance;
    s_instance = new ETOrderGroup;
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
