/*
 * Prepares the product-type tests: it empties the product, template and theme singletons around a
 * private resource folder and builds small photo books and templates for them. The add methods put
 * their object into the matching registry and return it for further changes.
 */
#include "producttypefixture.h"

#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttypeconfigcalendar.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "catalog/etproducttypeconfiggift.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"

#include <QDomDocument>

namespace {

void resetAll()
{
    ETProductTypeConfigFotoBook::resetForTests();
    ETProductTypeConfigCalendar::resetForTests();
    ETProductTypeConfigGift::resetForTests();
    ETProductRegistry::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    ETThemeList::resetForTests();
}

} // namespace

ProductTypeFixture::ProductTypeFixture()
{
    // m_resources is already constructed here, so the folder is in place before the singletons are
    // emptied.
    resetAll();
    // Price reading asks the payment configuration, key accounts read their transfer
    // lists, and a missing type file falls back to the application configuration.
    for (const char *name : {"paymentinfo.xml", "default.xml", "transferlist.1.xml", "transferlist.2.xml"})
        m_resources.copyShipped(QLatin1String(name));
}

ProductTypeFixture::~ProductTypeFixture()
{
    // Runs before m_resources is destroyed, which then restores the directory and resets the
    // configuration singletons.
    resetAll();
}

ETProductFotoBook *ProductTypeFixture::addFotoBook(const QString &format, int pages, int price, const QString &orderType)
{
    QDomDocument document;
    // Without an order type, 24 pages give ALB15_24. The texts enter the XML unescaped, so they
    // must not contain markup characters.
    const QString type = orderType.isEmpty() ? QStringLiteral("ALB15_%1").arg(pages) : orderType;
    document.setContent(QStringLiteral("<product visible_name=\"%1 %2\"><prices><p price=\"%3\" art_id=\"1\"/></prices>"
                                       "<order_txt_lines><l>TYPE=%4</l></order_txt_lines>"
                                       "<size name=\"%1\" pages=\"%2\"/><printfun_info type=\"%4\"/></product>")
                            .arg(format)
                            .arg(pages)
                            .arg(price)
                            .arg(type));
    auto *book = new ETProductFotoBook(1, document.documentElement());
    ETProductRegistry::instance()->addProduct(book);
    return book;
}

ETPhotoFunTemplate *ProductTypeFixture::addTemplate(const QString &name, int imageAreas, const QString &product,
                                                    int width, int height)
{
    // The registry owns the template and frees it when it is reset.
    auto *photoFunTemplate = new ETPhotoFunTemplate;
    photoFunTemplate->setName(name);
    photoFunTemplate->setProductTypeName(product);
    // With the default width of 0 the total size stays unset, and height is ignored.
    if (width > 0)
        photoFunTemplate->setTotalSize(QSize(width, height));
    // Each image slot is one area of type 2; a count of 0 adds none.
    for (int i = 0; i < imageAreas; ++i) {
        ETPhotoFunTemplateAreaDefinition area;
        area.setType(2);
        photoFunTemplate->addAreaDefinition(area);
    }
    ETPhotoFunTemplateRegistry::instance()->append(photoFunTemplate);
    return photoFunTemplate;
}

QByteArray ProductTypeFixture::entries(const QByteArray &albums)
{
    // The elements are inserted as they are, so the caller passes complete XML elements.
    return "<?xml version=\"1.0\"?><types>" + albums + "</types>";
}
