#include "document/etprojectnumbers.h"

#include <QtNumeric>

#include <cmath>
#include <limits>

namespace ETProjectNumbers {

namespace {
bool fitsInt(double value)
{
    // Exclusive at both ends: 2147483646.7 still rounds to the largest int, while -2147483648 gets
    // the fallback although an int could hold it.
    return qIsFinite(value) && std::fabs(value) < 2147483647.0;
}
}

int toInt(QStringView text, int defaultValue)
{
    // Parsed in 64 bits, so 3000000000 is read whole and refused by the range check; "12.5" does
    // not parse and gives the default too.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return int(value);
}

double toDouble(QStringView text, double defaultValue)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && qIsFinite(value) ? value : defaultValue;
}

int intAttribute(const QDomElement &element, const QString &name, int defaultValue)
{
    return element.hasAttribute(name) ? toInt(element.attribute(name), defaultValue) : defaultValue;
}

double doubleAttribute(const QDomElement &element, const QString &name, double defaultValue)
{
    return element.hasAttribute(name) ? toDouble(element.attribute(name), defaultValue) : defaultValue;
}

int intAttribute(const ETXmlElement &element, QAnyStringView name, int defaultValue)
{
    const QStringView value = element.attributeView(name);
    return value.isNull() ? defaultValue : toInt(value, defaultValue);
}

double doubleAttribute(const ETXmlElement &element, QAnyStringView name, double defaultValue)
{
    const QStringView value = element.attributeView(name);
    return value.isNull() ? defaultValue : toDouble(value, defaultValue);
}

int roundToInt(double value, int fallback)
{
    return fitsInt(value) ? qRound(value) : fallback;
}

int truncateToInt(double value, int fallback)
{
    // The cast cuts toward zero: -2.7 gives -2, where roundToInt gives -3.
    return fitsInt(value) ? int(value) : fallback;
}

}
