#pragma once

#include "catalogresources.h"

#include <QByteArray>
#include <QString>

#include <memory>

class ETPhotoFunTemplate;
class ETProductFotoBook;

// A resource folder for the product-type tests: the configuration singletons, the
// catalogue, the template registry and the theme list start empty and read from it.
class ProductTypeFixture
{
public:
    ProductTypeFixture();
    ~ProductTypeFixture();

    CatalogResources &resources() { return m_resources; }

    // Adds a photo book of that format ("size" name) and page count to the catalogue,
    // priced at level 0 for every way.
    ETProductFotoBook *addFotoBook(const QString &format, int pages, int price, const QString &orderType = QString());
    // A template in the registry with that many image slots (and its product type name).
    ETPhotoFunTemplate *addTemplate(const QString &name, int imageAreas, const QString &product = QString(),
                                    int width = 0, int height = 0);

    static QByteArray entries(const QByteArray &albums);

private:
    CatalogResources m_resources;
};
