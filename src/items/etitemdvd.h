#pragma once

#include "items/etorderableitem.h"

// The image DVD ordered with the photo prints: a basket line of its own that holds no
// picture and writes no order position (its parts come from the DVD's preparation job).
class ETItemDVD : public ETOrderableItem
{
    Q_OBJECT

public:
    explicit ETItemDVD(int keyAccountId);

    int keyAccountId() const { return m_keyAccountId; }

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

private:
    int m_keyAccountId;
};
