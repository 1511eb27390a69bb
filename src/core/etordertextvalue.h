#pragma once

#include <QString>

// A value written into the order text ("order.txt"): without control characters, line breaks
// included, so that no value from a customer, a file name or a title can start a line of its
// own and pose as another key.
QString orderTextValue(const QString &text);
