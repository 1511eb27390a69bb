#pragma once

#include <QList>
#include <QMetaType>
#include <utility>

class ETProductAbstract;

// Products with their quantities, in the order they were first added: what a card, gift
// or the contents of a photo book call for besides the product itself.
class ETProductSet
{
public:
    void clear() { m_entries.clear(); }
    // Adds the quantity to the product's entry, creating it when missing.
    void add(ETProductAbstract *product, int quantity);
    // 0 for a product that is not in the set.
    int quantity(const ETProductAbstract *product) const;
    QList<ETProductAbstract *> products() const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }

    bool operator==(const ETProductSet &other) const { return m_entries == other.m_entries; }

private:
    QList<std::pair<ETProductAbstract *, int>> m_entries;
};

Q_DECLARE_METATYPE(ETProductSet)
