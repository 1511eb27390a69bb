#pragma once

// A print line's picture for the basket benchmarks: accepts every product and key account,
// loads nothing and writes no order XML.

#include "items/etorderableitem.h"

#include <QImage>
#include <QSize>
#include <QString>

class BenchOrderableItem : public ETOrderableItem
{
public:
    BenchOrderableItem()
        : ETOrderableItem(QStringLiteral("Bild"))
    {
    }
    bool containsId(int id) const override { return id == this->id(); }
    bool copyToPool(bool) override { return true; }
    QImage fullImage() override { return QImage(); }
    QImage scaledImage(const QSize &) override { return QImage(); }
    bool acceptsProduct(ETProductAbstract *) override { return true; }
    bool isValid() override { return true; }
    bool supportsKeyAccount(int) override { return true; }
    void writeOrderXml(QDomDocument &, QDomNode, int, ETProductAbstract *, int) override {}
    double resolutionRatio(ETProductAbstract *) override { return 1.0; }
    bool isImage() const override { return true; }

protected:
    void createIcon() override {}
};
