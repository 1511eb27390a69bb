/*
 * Divides both sides of a size by one factor, rounding each and keeping it inside the int range.
 */
#include "browse/etedgefilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int edgeFilterRoundedQuotient(int value, double factor)
{
    // qRound overflows at the ends of the int range.
    constexpr double limit = double(std::numeric_limits<int>::max() - 1);
    const double quotient = std::clamp(value / factor, -limit, limit);
    return qRound(quotient);
}

} // namespace

QSize divideSize(const QSize &size, double factor)
{
    // Written as a negation so that NaN, which fails the comparison, also returns the size
    // unchanged.
    if (!(factor > 0) || !std::isfinite(factor))
        return size;
    return QSize(edgeFilterRoundedQuotient(size.width(), factor), edgeFilterRoundedQuotient(size.height(), factor));
}
