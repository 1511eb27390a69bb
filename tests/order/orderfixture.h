#pragma once

#include "../catalog/catalogresources.h"

#include "items/etorderableitem.h"

#include <QByteArray>
#include <QString>

#include <memory>

class ETProductAbstract;

// A picture the basket can order with any product but the image DVD; its invalid flag
// and surcharge can be set.
class OrderTestPhoto : public ETOrderableItem
{
    Q_OBJECT

public:
    explicit OrderTestPhoto(bool valid = true, int surcharge = 0);

    bool containsId(int id) const override { return id == this->id(); }
    bool copyToPool(bool) override { return true; }
    QImage fullImage() override { return QImage(); }
    QImage scaledImage(const QSize &) override { return QImage(); }
    bool acceptsProduct(ETProductAbstract *product) override;
    bool isValid() override { return m_valid; }
    bool supportsKeyAccount(int) override { return true; }
    void writeOrderXml(QDomDocument &, QDomNode, int, ETProductAbstract *, int) override {}
    double resolutionRatio(ETProductAbstract *) override { return 1.0; }
    int surchargeSum() override { return m_surcharge; }
    bool isImage() const override { return true; }

protected:
    void createIcon() override { setIcon(brokenImageIcon()); }

private:
    bool m_valid;
    int m_surcharge;
};

// A resource directory with four key accounts (1 foto, 2 book, 5 budget prints, 6 cards),
// their product lists and fee tables, read into fresh singletons and a fresh basket.
//
// Key account 1: prints "A" (format 10: 100, 90, 80, 70 cents at levels 0..3), "B" (format 11:
// 200 cents, levels up to 2: 200, 180, 160), "C" (format 12: 1 cent, level 0 only) and the
// image DVD (format 30: 995 cents). Discount levels from 25, 50 and 100 pieces; transfer
// levels from 1000 and 2000 cents; fees 495, 295, 95 by transfer level for every way.
// Key account 2 (book): one product "Buch" without fee table. Key account 5: budget print
// "A" with the same order-text head as "A". Key account 6: card "Karte" (500 cents, fee 0).
class OrderFixture
{
public:
    OrderFixture();
    ~OrderFixture();

    bool isValid() const { return m_valid; }
    // The product of that visible name.
    ETProductAbstract *product(const QString &name) const;
    CatalogResources &resources() { return *m_resources; }
    // Reads the key accounts and product lists again after a file was changed.
    void reload();

private:
    std::unique_ptr<CatalogResources> m_resources;
    bool m_valid = false;
};
