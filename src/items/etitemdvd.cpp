/*
 * Gives fixed answers to most of the basket's questions: null images, a resolution ratio of 1.0,
 * always valid. Only the product's class and the key account set at construction decide anything.
 */
#include "items/etitemdvd.h"

#include "catalog/etproductimagedvd.h"

ETItemDVD::ETItemDVD(int keyAccountId)
    : ETOrderableItem(tr("Vistrel DVD"))
    , m_keyAccountId(keyAccountId)
{
}

bool ETItemDVD::containsId(int) const
{
    return false;
}

bool ETItemDVD::copyToPool(bool)
{
    return true;
}

QImage ETItemDVD::fullImage()
{
    return QImage();
}

QImage ETItemDVD::scaledImage(const QSize &)
{
    return QImage();
}

bool ETItemDVD::acceptsProduct(ETProductAbstract *product)
{
    // A null product is refused too, as the cast of null yields null.
    return dynamic_cast<ETProductImageDVD *>(product) != nullptr;
}

bool ETItemDVD::isValid()
{
    return true;
}

bool ETItemDVD::supportsKeyAccount(int keyAccountId)
{
    return keyAccountId == m_keyAccountId;
}

void ETItemDVD::writeOrderXml(QDomDocument &, QDomNode, int, ETProductAbstract *, int)
{
}

double ETItemDVD::resolutionRatio(ETProductAbstract *)
{
    return 1.0;
}

void ETItemDVD::createIcon()
{
}
