#pragma once

#include "core/etxmltree.h"

#include <QDomElement>
#include <QString>

// Numbers read from project files and older photo-book files. A text that is missing, no
// number, not finite or out of the int range gives the caller's default, so that a hostile
// file never reaches the geometry with NaN, infinity or a wrapped value.
namespace ETProjectNumbers {
int toInt(QStringView text, int defaultValue);
double toDouble(QStringView text, double defaultValue);
int intAttribute(const QDomElement &element, const QString &name, int defaultValue);
double doubleAttribute(const QDomElement &element, const QString &name, double defaultValue);
int intAttribute(const ETXmlElement &element, QAnyStringView name, int defaultValue);
double doubleAttribute(const ETXmlElement &element, QAnyStringView name, double defaultValue);
// qRound for values in the int range, else the fallback.
int roundToInt(double value, int fallback = 0);
// Integer part for values in the int range, else the fallback.
int truncateToInt(double value, int fallback = 0);
}
