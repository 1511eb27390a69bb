#pragma once

#include <QString>

class ETProductAbstract;

// The order in which product names are listed everywhere: names that start with a number
// first, by that number ("9x13" before "10x15"), then by length and case-blind alphabet;
// the other names after them, the shorter first, equal lengths by case-blind alphabet.
// A strict weak order, so sorting never depends on the input's order.
bool compareProductNames(const QString &a, const QString &b);
// compareProductNames of the visible names.
bool compareProducts(const ETProductAbstract *a, const ETProductAbstract *b);
