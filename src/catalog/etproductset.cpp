/*
 * Keeps product and quantity pairs in a list searched linearly by pointer, so add() leaves one
 * entry per product, placed where it was first added.
 */
#include "catalog/etproductset.h"

void ETProductSet::add(ETProductAbstract *product, int quantity)
{
    // Adding 2 and later 3 of one product leaves a single entry of 5.
    for (auto &entry : m_entries) {
        if (entry.first == product) {
            entry.second += quantity;
            return;
        }
    }
    m_entries.append({product, quantity});
}

int ETProductSet::quantity(const ETProductAbstract *product) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == product)
            return entry.second;
    }
    return 0;
}

QList<ETProductAbstract *> ETProductSet::products() const
{
    QList<ETProductAbstract *> list;
    list.reserve(m_entries.size());
    for (const auto &entry : m_entries)
        list.append(entry.first);
    return list;
}
