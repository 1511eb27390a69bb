/*
 * Keeps m_value either empty or two characters long; endsWithZero() checks the size before reading
 * index 1.
 */
#include "catalog/etpriceclass.h"

ETPriceClass::ETPriceClass(const QString &text)
{
    assign(text);
}

void ETPriceClass::assign(const QString &text)
{
    if (isValidText(text))
        m_value = text;
}

bool ETPriceClass::endsWithZero() const
{
    return m_value.size() == 2 && m_value.at(1) == QLatin1Char('0');
}
