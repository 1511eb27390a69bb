/*
 * Both constructors clear the flags after the base class has run, so its flags do not remain.
 */
#include "catalog/etproductimagedvd.h"

ETProductImageDVD::ETProductImageDVD(int keyAccountId, const QString &visibleName)
    : ETProductAbstract(keyAccountId, visibleName)
{
    setFlags(0);
}

ETProductImageDVD::ETProductImageDVD(int keyAccountId, const ETXmlElement &productElement)
    : ETProductAbstract(keyAccountId, productElement)
{
    setFlags(0);
}
