#pragma once

#include "items/etorderableitem.h"

// Stands in where an item is required but none exists. Its order record tells the
// service to skip the position ("!abort").
class ETNullItem : public ETOrderableItem
{
    Q_OBJECT

public:
    // Always id 1, never taken from the pool's counter.
    ETNullItem();

    bool containsId(int id) const override;
    bool copyToPool(bool inBackground) override;
    QImage fullImage() override;
    QImage scaledImage(const QSize &size) override;
    bool acceptsProduct(ETProductAbstract *product) override;
    bool isValid() override;
    bool supportsKeyAccount(int keyAccountId) override;
    void writeOrderXml(QDomDocument &document, QDomNode parent, int quantity, ETProductAbstract *product,
                       int position) override;
    double resolutionRatio(ETProductAbstract *product) override;

protected:
    void createIcon() override;
};
