#include "catalog/etproductnameorder.h"

#include "catalog/etproductabstract.h"

namespace {

// The leading decimal digits without leading zeros; null when the name starts otherwise.
QStringView leadingNumber(const QString &name)
{
    qsizetype end = 0;
    while (end < name.size() && name.at(end).isDigit() && name.at(end).unicode() < 128)
        ++end;
    if (end == 0)
        return QStringView();
    qsizetype start = 0;
    while (start < end - 1 && name.at(start) == QLatin1Char('0'))
        ++start;
    return QStringView(name).mid(start, end - start);
}

// Compares digit strings without leading zeros by value, however long they are.
int compareNumbers(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

bool shorterOrAlphabetical(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toLower() < b.toLower();
}

} // namespace

bool compareProductNames(const QString &a, const QString &b)
{
    const QStringView numberA = leadingNumber(a);
    const QStringView numberB = leadingNumber(b);
    const bool hasNumberA = !numberA.isNull();
    const bool hasNumberB = !numberB.isNull();
    // Mixing both rules on one list could order three names in a circle; the numbered
    // names therefore come first as a block.
    if (hasNumberA != hasNumberB)
        return hasNumberA;
    if (hasNumberA) {
        const int byNumber = compareNumbers(numberA, numberB);
        if (byNumber != 0)
            return byNumber < 0;
    }
    return shorterOrAlphabetical(a, b);
}

bool compareProducts(const ETProductAbstract *a, const ETProductAbstract *b)
{
    return compareProductNames(a->visibleName(), b->visibleName());
}
